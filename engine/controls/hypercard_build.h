// The build phase of HyperCard stack import, which makes the stack's buttons, fields, images
// and audio clips from the parsed records; installed into the stack library at start-up.
#pragma once

void QdHyperCardInstallBuild();
