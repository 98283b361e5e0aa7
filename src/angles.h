// The program's value of pi and the angle constants made from it: every
// degree/radian conversion, every angle wrap and every angle constant uses
// these, so that all of them agree to the last bit.
#pragma once

constexpr double PI = 3.141592653;
constexpr double TWO_PI = 2 * PI;   // 6.283185306
constexpr double HALF_PI = PI / 2;  // 1.5707963265
constexpr double RADIANS_PER_DEGREE = PI / 180;

// x * PI / 180 and x * 180 / PI, in that order of operations.
constexpr double degreesToRadians(double degrees)
{
    return degrees * PI / 180;
}

constexpr double radiansToDegrees(double radians)
{
    return radians * 180 / PI;
}
