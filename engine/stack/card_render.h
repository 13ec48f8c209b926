// A card's side of a stack's frame: its layers handed to the tile cache top-down (its border
// and selections, its controls, its background), and the callbacks through which the cache
// draws them with the stack's device transform.
#pragma once

#include "engine/render/render.h"
#include "engine/stack/card.h"

// The rectangle of a running selection drag, in card coordinates.
extern QdRectangle gMarqueeRect;

// Hands the card's layers to the cache; only between QdTileCacheBeginFrame and
// QdTileCacheEndFrame of that cache.
void QdCardRenderLayers(QdCard *card, QdTileCache *cache);
// What the card's two layers draw, for the dirty rectangle in card coordinates.
bool QdCardDrawForegroundLayer(QdCard *card, QdDrawContext *context, const QdRectangle &dirty);
bool QdCardDrawBackgroundLayer(QdCard *card, QdDrawContext *context, const QdRectangle &dirty);
// The card's border, unless the dirty rectangle lies wholly inside it; true when it drew.
bool QdCardDrawBorder(QdCard *card, QdDrawContext *context, const QdRectangle &dirty);
// The selections of the card's shown controls, and the marquee of a running selection drag.
void QdCardDrawSelections(QdCard *card, QdDrawContext *context, const QdRectangle &dirty);
// A selected control's marquee and handles, above those of a group's children.
void QdControlDrawSelection(QdControl *control, QdDrawContext *context);
// While set, selected controls show no handles.
extern bool gSelectionHidden;
// A changed area of the card (selection handles, the border): grown by half the focus border
// and a pixel on every side, dropped from the background layer's tiles and dirtied.
void QdCardInvalidateRect(QdCard *card, const QdRectangle &rect);
// The card's background colour over the dirty rectangle.
void QdCardDrawBackground(QdCard *card, QdDrawContext *context, const QdRectangle &dirty);
// Every visible control of the card that meets the dirty rectangle, bottom to top.
void QdCardDrawControls(QdCard *card, QdDrawContext *context, const QdRectangle &dirty);
// The control when it is open, visible or shown, and meets the dirty rectangle; a group draws
// its children inside its own drawing.
void QdControlDrawIfVisible(QdControl *control, QdDrawContext *context, const QdRectangle &dirty);
