// Image controls the stacks library makes from pictures (file bytes of any format the images
// library reads): those pasted from the clipboard, and the images the dispatcher fetched for names
// that are URLs: kept by the engine, found again by their name, and freed once nothing holds them
// open or the dispatcher goes.
#pragma once

#include "engine/object/object.h"

// The kept image named by the URL (caselessly), or a new one made from what the URL holds;
// null when the fetch fails, leaves a result or gives no picture. Kept images that are not open
// are freed on the way.
QdObject *QdUrlImagesFind(QdObject *owner, QdStringRef url);
// Frees every kept image.
void QdUrlImagesClear();

// A new image, a copy of the template image, owned by the caller; null before the images library
// registered its class.
QdControl *QdImageCreateFromTemplate(QdObject *owner);
// A new image, a copy of the template image, showing the picture; null when the bytes hold no
// picture or before the images library registered its class. Owned by the caller.
QdControl *QdImageCreateFromPicture(QdObject *owner, QdDataRef picture);
