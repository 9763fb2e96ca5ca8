/*
 * Defines the named Color constants from red, green and blue values between 0 and 255.
 */
#include "vuna/graphics/Color.h"

namespace Osp { namespace Graphics {

const Color Color::COLOR_WHITE(255, 255, 255);
const Color Color::COLOR_BLACK(0, 0, 0);
const Color Color::COLOR_RED(255, 0, 0);
const Color Color::COLOR_GREEN(0, 255, 0);
const Color Color::COLOR_BLUE(0, 0, 255);
const Color Color::COLOR_GREY(128, 128, 128);

}}  // namespace Osp::Graphics
