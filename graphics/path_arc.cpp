// Elliptic arcs on paths: arcs as cubic pieces of at most a quarter turn, ellipses, sectors and
// segments, the endpoint form of SVG's elliptical arc, the arc that continues the previous
// segment, and the tangent arc that rounds a corner.
#include <math.h>

#include "graphics/path_storage.h"

namespace {

// Adds elliptic arcs to a path as cubic segments. Arc drawing goes through QdGPathAppendArc, which
// works in radians and cuts the sweep into pieces that AppendArcCubic turns into one cubic each;
// its start mode says how the first piece joins the path. Ellipses, arcs, sectors and segments
// pass a known centre on, while the endpoint forms first work it out through PrepareArc,
// CentreCandidate and FinishArc. The public functions take rotations and angles in degrees and
// test that the path may be changed before adding to it.
constexpr float kFullTurn = 6.2831855f;
constexpr float kQuarterTurn = 1.5707964f;

// Worked in double and rounded once, so that 360 degrees gives exactly kFullTurn.
float Radians(float degrees) {
  return float(double(degrees) * 3.141592653589793 / 180.0);
}

// Signed angle from u to v, between -pi and pi: the dot product gives the size and the cross
// product the sign, so (1, 0) to (0, -1) is -pi/2. A cross product of 0 counts as positive. A
// zero-length vector gives NaN.
float VectorAngle(QdGPoint u, QdGPoint v) {
  float dot = u.x * v.x + u.y * v.y;
  float lengths = sqrtf(u.x * u.x + u.y * u.y) * sqrtf(v.x * v.x + v.y * v.y);
  float cosine = dot / lengths;
  // Rounding can push the ratio just past 1 or -1, where acosf would return NaN.
  if (cosine > 1) cosine = 1;
  if (cosine < -1) cosine = -1;
  float angle = acosf(cosine);
  return u.x * v.y - v.x * u.y < 0 ? -angle : angle;
}

QdGPoint Place(QdGPoint centre, QdGPoint p, float cos_phi, float sin_phi) {
  return {centre.x + p.x * cos_phi - p.y * sin_phi, centre.y + p.x * sin_phi + p.y * cos_phi};
}

void AppendArcCubic(QdGPathRef path, int start_mode, QdGPoint centre, QdGSize radii, float theta,
                    float delta, float phi) {
  // Control distance that makes the cubic follow the arc. For a quarter turn k is about 0.5523, so
  // the unit circle from angle 0 gets the controls (1, 0.5523) and (0.5523, 1) and ends at (0, 1).
  float k = tanf(delta * 0.25f) * 4 / 3;
  float e = theta + delta;
  float rx = radii.width, ry = radii.height;
  float ct = cosf(theta), st = sinf(theta), ce = cosf(e), se = sinf(e);
  float cp = cosf(phi), sp = sinf(phi);
  QdGPoint start = Place(centre, {rx * ct, ry * st}, cp, sp);
  QdGPoint control1 = Place(centre, {rx * (ct - k * st), ry * (st + k * ct)}, cp, sp);
  QdGPoint control2 = Place(centre, {rx * (ce + k * se), ry * (se - k * ce)}, cp, sp);
  QdGPoint end = Place(centre, {rx * ce, ry * se}, cp, sp);
  if (start_mode == 1) {
    // Taken before the push, so it is the index the start point is about to get.
    path->lastMoveIndex = int64_t(path->points.size());
    path->verbs.push_back(kQdGPathCommandMoveTo);
    path->points.push_back(start);
  } else if (start_mode == 2) {
    QdGPathLineTo(path, start);
  }
  QdGPathCubicTo(path, control1, control2, end);
}

}  // namespace

// In mode 0 the current point must already be the arc's start, since only cubics are added. A
// sweep of 0 or NaN adds nothing, not even the move or line of modes 1 and 2.
void QdGPathAppendArc(QdGPathRef path, int start_mode, QdGPoint centre, QdGSize radii,
                      float start, float sweep, float rotation) {
  // More than a full turn retraces the ellipse; it is drawn once, so that a huge sweep cannot
  // make a huge path.
  if (!(sweep == sweep)) return;
  if (sweep > kFullTurn) sweep = kFullTurn;
  if (sweep < -kFullTurn) sweep = -kFullTurn;
  float theta = fmodf(start, kFullTurn);
  float remaining = fabsf(sweep);
  float direction = sweep > 0 ? 1 : -1;
  while (remaining > 0) {
    // A sweep of 3.5 gives pieces of about 1.571, 1.571 and 0.358; a full turn gives four.
    float piece = fminf(remaining, kQuarterTurn);
    AppendArcCubic(path, start_mode, centre, radii, theta, piece * direction, rotation);
    // Later pieces continue from the end of the one before; keeping mode 1 would start a new
    // subpath for each.
    start_mode = 0;
    theta += piece * direction;
    remaining -= piece;
  }
}

void QdGPathAddEllipse(QdGPathRef path, QdGPoint centre, QdGSize radii, float rotation) {
  if (!QdGPathBeginChange(path)) return;
  QdGPathAppendArc(path, 1, centre, radii, 0, kFullTurn, Radians(rotation));
  QdGPathCloseSubpath(path);
}

void QdGPathAddArc(QdGPathRef path, QdGPoint centre, QdGSize radii, float rotation, float start,
                   float end) {
  if (!QdGPathBeginChange(path)) return;
  // The sweep keeps its sign: from 350 to 10 degrees runs 340 degrees backwards, not 20 forwards.
  QdGPathAppendArc(path, 1, centre, radii, Radians(start), Radians(end - start),
                   Radians(rotation));
}

void QdGPathAddSector(QdGPathRef path, QdGPoint centre, QdGSize radii, float rotation,
                      float start, float end) {
  if (!QdGPathBeginChange(path)) return;
  QdGPathMoveTo(path, centre);
  // Mode 2 draws the first radius from the centre to the arc; the close draws the second one back.
  QdGPathAppendArc(path, 2, centre, radii, Radians(start), Radians(end - start),
                   Radians(rotation));
  QdGPathCloseSubpath(path);
}

void QdGPathAddSegment(QdGPathRef path, QdGPoint centre, QdGSize radii, float rotation,
                       float start, float end) {
  if (!QdGPathBeginChange(path)) return;
  QdGPathAppendArc(path, 1, centre, radii, Radians(start), Radians(end - start),
                   Radians(rotation));
  // With no move to the centre, closing draws the chord between the ends of the arc.
  QdGPathCloseSubpath(path);
}

namespace {

// The endpoint arc seen from the middle of its chord with the ellipse's axes upright. There the
// start is (x1, y1) and the end is (-x1, -y1), which FinishArc relies on.
struct ArcFrame {
  QdGPoint p1, mid;
  float phi, cos_phi, sin_phi;
  float x1, y1;  // P1 - mid, rotated by -phi
  float rx, ry;
  bool enlarged;  // the radii grew to reach: the centre is mid
};

// Steps 1-5 of the endpoint-to-centre conversion; false when the arc degenerates (to a line or
// to nothing), which it has then already drawn.
bool PrepareArc(QdGPathRef path, QdGSize radii, float rotation, QdGPoint end, ArcFrame *f) {
  f->p1 = {0, 0};
  QdGPathGetCurrentPoint(path, &f->p1);
  if (radii.width == 0 || radii.height == 0) {
    QdGPathLineTo(path, end);
    return false;
  }
  // Coincident ends would make x1 and y1 both 0, and CentreCandidate would divide by 0.
  if (f->p1.x == end.x && f->p1.y == end.y) return false;
  float phi = Radians(rotation);
  f->phi = phi;
  f->cos_phi = cosf(phi), f->sin_phi = sinf(phi);
  f->mid = {(f->p1.x + end.x) / 2, (f->p1.y + end.y) / 2};
  float dx = f->p1.x - f->mid.x, dy = f->p1.y - f->mid.y;
  f->x1 = f->cos_phi * dx + f->sin_phi * dy;
  f->y1 = -f->sin_phi * dx + f->cos_phi * dy;
  f->rx = fabsf(radii.width), f->ry = fabsf(radii.height);
  // Above 1 when the ellipse is too small to reach both ends. Radii of 10 for ends 40 apart give
  // x1 of size 20, lambda 4 and a root of 2, so the radii grow to 20.
  float lambda = f->y1 * f->y1 / (f->ry * f->ry) + f->x1 * f->x1 / (f->rx * f->rx);
  f->enlarged = lambda > 1;
  if (f->enlarged) {
    float root = sqrtf(lambda);
    f->rx *= root, f->ry *= root;
  }
  return true;
}

// The centre in the rotated, mid-centred frame for a positive coefficient.
QdGPoint CentreCandidate(const ArcFrame &f) {
  if (f.enlarged) return {0, 0};
  float rx2 = f.rx * f.rx, ry2 = f.ry * f.ry, x2 = f.x1 * f.x1, y2 = f.y1 * f.y1;
  float numerator = rx2 * ry2 - rx2 * y2 - ry2 * x2;
  // Rounding may leave the numerator slightly below 0, hence the clamp. With radii 5, x1 = -3 and
  // y1 = 0 it is 400 over 225, so coef is 4/3 and the centre (0, 4).
  float coef = sqrtf(fmaxf(0, numerator / (ry2 * x2 + rx2 * y2)));
  return {coef * f.rx * f.y1 / f.ry, -coef * f.ry * f.x1 / f.rx};
}

// Steps 6-8: from the centre (rotated frame) and the direction, the arc itself.
void FinishArc(QdGPathRef path, const ArcFrame &f, QdGPoint c, bool sweep) {
  QdGPoint centre = {f.cos_phi * c.x - f.sin_phi * c.y + f.mid.x,
                     f.sin_phi * c.x + f.cos_phi * c.y + f.mid.y};
  // Start and end as points on the unit circle, so that the angles between them are those of the
  // ellipse's parameter.
  QdGPoint u = {(f.x1 - c.x) / f.rx, (f.y1 - c.y) / f.ry};
  QdGPoint v = {(-f.x1 - c.x) / f.rx, (-f.y1 - c.y) / f.ry};
  float theta = VectorAngle({1, 0}, u);
  float delta = fmodf(VectorAngle(u, v), kFullTurn);
  // VectorAngle gives the shorter way round; when that runs against the wanted direction, the
  // complement is taken, such as -1.287 becoming 4.996.
  if (sweep && delta < 0) delta += kFullTurn;
  if (!sweep && delta > 0) delta -= kFullTurn;
  QdGPathAppendArc(path, 0, centre, {f.rx, f.ry}, theta, delta, f.phi);
}

}  // namespace

void QdGPathArcTo(QdGPathRef path, QdGSize radii, float rotation, bool large_arc, bool sweep,
                  QdGPoint end) {
  if (!QdGPathBeginChange(path)) return;
  ArcFrame f;
  if (!PrepareArc(path, radii, rotation, end, &f)) return;
  QdGPoint c = CentreCandidate(f);
  // The two possible centres mirror each other about the chord's middle. With equal flags the
  // negated one is right: for (0, 4), large and sweep both true use (0, -4) and sweep about 4.996.
  if (large_arc == sweep) c = {-c.x, -c.y};
  FinishArc(path, f, c, sweep);
}

void QdGPathArcToWithRadii(QdGPathRef path, QdGSize radii, float rotation, QdGPoint end) {
  if (!QdGPathBeginChange(path)) return;
  QdGPoint q = {0, 0};
  QdGPathGetPreviousPoint(path, &q);
  ArcFrame f;
  if (!PrepareArc(path, radii, rotation, end, &f)) return;
  QdGPoint c1 = CentreCandidate(f), c2 = {-c1.x, -c1.y};
  // Without an incoming direction, d would be zero and its angles NaN, so the first centre and a
  // positive sweep are used.
  if (q.x == f.p1.x && q.y == f.p1.y) {
    FinishArc(path, f, c1, true);
    return;
  }
  // The incoming direction, in the rotated frame.
  float qx = q.x - f.mid.x, qy = q.y - f.mid.y;
  QdGPoint qr = {f.cos_phi * qx + f.sin_phi * qy, -f.sin_phi * qx + f.cos_phi * qy};
  QdGPoint d = {f.x1 - qr.x, f.y1 - qr.y};
  float alpha[2], beta[2];
  const QdGPoint candidates[2] = {c1, c2};
  for (int i = 0; i < 2; i++) {
    QdGPoint s = {(f.x1 - candidates[i].x) / f.rx, (f.y1 - candidates[i].y) / f.ry};
    // The ellipse's tangent at the start, in the direction of falling angle. Alpha is how far the
    // incoming direction is from it, and beta how far from the opposite tangent.
    QdGPoint tangent = {s.y * f.rx, -s.x * f.ry};
    alpha[i] = fabsf(VectorAngle(d, tangent));
    beta[i] = 3.1415927f - alpha[i];
  }
  // The centre with the smaller deviation wins, and a tie goes to c1. Alpha above beta means that
  // the rising angle fits better, hence a positive sweep.
  if (fminf(alpha[1], beta[1]) >= fminf(alpha[0], beta[0])) {
    FinishArc(path, f, c1, alpha[0] > beta[0]);
  } else {
    FinishArc(path, f, c2, alpha[1] > beta[1]);
  }
}

void QdGPathArcToTangent(QdGPathRef path, QdGPoint through, QdGPoint to, float radius) {
  if (!QdGPathIsValid(path) || !path->isMutable) return;
  QdGPoint p = {0, 0};
  QdGPathGetCurrentPoint(path, &p);
  QdGPoint d1 = {p.x - through.x, p.y - through.y}, d2 = {to.x - through.x, to.y - through.y};
  float h = VectorAngle(d1, d2);
  // Distance from the corner to where the circle touches each leg. At a right angle it equals the
  // radius: from (0, 0) through (10, 0) to (10, 10) with radius 4, the arc runs from (6, 0) to
  // (10, 4). A leg no longer than this is used up to its far end.
  float m = fabsf(radius / tanf(h / 2));
  float l1 = sqrtf(d1.x * d1.x + d1.y * d1.y), l2 = sqrtf(d2.x * d2.x + d2.y * d2.y);
  QdGPoint a = l1 > m ? QdGPoint{through.x + d1.x * (m / l1), through.y + d1.y * (m / l1)} : p;
  QdGPoint b = l2 > m ? QdGPoint{through.x + d2.x * (m / l2), through.y + d2.y * (m / l2)} : to;
  QdGPathLineTo(path, a);
  QdGPathArcTo(path, {radius, radius}, 0, false, h < 0, b);
  QdGPathLineTo(path, to);
}
