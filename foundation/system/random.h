// The step of the random real that turns one random 64-bit float into a number in [0, 1).
#pragma once

// False when the draw cannot give a result (not finite, or zero, whose mantissa is 0 and
// would give -1) and must be drawn again.
bool QdSRandomRealFromDraw(double draw, double *r_real);
