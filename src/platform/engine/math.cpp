/*
 * Implements colour parsing and the affine matrix operations: composing, inverting, and building
 * from translation, rotation and scale. A product applies its right operand first, and both
 * Inverse and TRS keep to the form p' = M * p + t.
 */
#include "platform/engine/math.h"

#include <cstdlib>
#include <cstring>

namespace dg {

Color Color::FromHex(const char* hex) {
  if (!hex || hex[0] != '#') return White();
  size_t n = std::strlen(hex + 1);
  if (n != 6 && n != 8) return White();
  char* end = nullptr;
  unsigned long v = std::strtoul(hex + 1, &end, 16);
  // Parsing must reach the end of the text, so a stray character as in "#12345G" gives white.
  if (!end || *end != '\0') return White();
  // Six digits get an opaque alpha, so both forms unpack alike: FF8000 becomes FF8000FF.
  if (n == 6) v = (v << 8) | 0xFF;
  return Color{((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
               (v & 0xFF) / 255.0f};
}

Matrix operator*(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  // a(b(p)) expands to a.m * b.m * p + a.Apply(b.t), hence Apply and not ApplyVector here.
  r.t = a.Apply(b.t);
  return r;
}

Matrix Matrix::Inverse() const {
  const auto& a = m;
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  Matrix r;
  // A flattened matrix, such as one with a zero scale on an axis, has no inverse; the result is
  // then the identity.
  if (std::abs(det) < 1e-12f) return r;
  float inv = 1.0f / det;
  r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
  r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
  r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
  r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
  // Solving p' = M * p + t for p gives a translation of minus the inverse of M times t.
  Vec3 nt = r.ApplyVector(t);
  r.t = {-nt.x, -nt.y, -nt.z};
  return r;
}

Matrix Matrix::TRS(Vec3 translation, Vec3 e, Vec3 s) {
  constexpr float kRad = 3.14159265358979323846f / 180.0f;
  float cx = std::cos(e.x * kRad), sx = std::sin(e.x * kRad);
  float cy = std::cos(e.y * kRad), sy = std::sin(e.y * kRad);
  float cz = std::cos(e.z * kRad), sz = std::sin(e.z * kRad);
  Matrix rx, ry, rz;
  rx.m[1][1] = cx;
  rx.m[1][2] = -sx;
  rx.m[2][1] = sx;
  rx.m[2][2] = cx;
  ry.m[0][0] = cy;
  ry.m[0][2] = sy;
  ry.m[2][0] = -sy;
  ry.m[2][2] = cy;
  rz.m[0][0] = cz;
  rz.m[0][1] = -sz;
  rz.m[1][0] = sz;
  rz.m[1][1] = cz;
  Matrix r = ry * rx * rz;  // z first, then x, then y
  for (int i = 0; i < 3; ++i) {
    // Scaling the columns equals multiplying by the scale on the right, so points are scaled
    // before they are rotated.
    r.m[i][0] *= s.x;
    r.m[i][1] *= s.y;
    r.m[i][2] *= s.z;
  }
  r.t = translation;
  return r;
}

}  // namespace dg
