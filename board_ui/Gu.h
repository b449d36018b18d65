#pragma once

namespace gsd::Gu {

// Design pixels to device pixels: one rule for every immediate-mode length and font size.
int Dim(float pixels);
int Dim(float pixels, int screenWidth, int screenHeight);

int Left(float units);
int Top(float units);
int Right(float units);
int Bottom(float units);
int Center(float units);
int Middle(float units);

}  // namespace gsd::Gu
