/*
 * Declares screen queries for the running scene and two ways to scale sizes: CalcPixels by
 * density, CalcDimension by the shorter side in pixels.
 */
#pragma once

#include "platform/engine/Vector2.h"

namespace gsd::ScreenUtil {

enum class Orientation { Portrait = 0, Landscape = 1 };

// The running scene's screen.
int width();
int height();
float dpi();

float aspectRatio();
float displaySize();
Orientation screenOrientation();

float CalcPixels(float pixels);
int CalcPixels(int pixels);
float CalcDimension(float pixels);
int CalcDimension(int pixels);
Vector2 CalcSize(float w, float h);

}  // namespace gsd::ScreenUtil
