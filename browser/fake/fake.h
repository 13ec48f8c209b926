// The fake browser back end: what test programs may use.
#pragma once

#include "browser/fake/fake_browser.h"
