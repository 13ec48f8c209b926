// The text drawing the renderer's context uses, over the engine fonts.
#pragma once

// Makes the renderer measure and draw text through the engine fonts.
void QdFontTextDrawingInstall();
