#pragma once

#include "vuna/base/String.h"

namespace Osp { namespace Base {

class Integer {
public:
    // Decimal 32-bit integer, optional sign, nothing else (no blanks).
    // E_NUM_FORMAT for anything else or a value out of range; value unchanged.
    static result Parse(const String& text, int& value);
    static String ToString(int value);

    Integer() = delete;
};

class Float {
public:
    // A 32-bit floating-point number in decimal notation ("40.5", "-1e3").
    // E_NUM_FORMAT for empty text, blanks, trailing characters, "inf" or
    // "nan", or a value outside the float range (too large, or so small that
    // it would read as zero); value unchanged. The decimal point is always
    // '.', whatever the process locale.
    static result Parse(const String& text, float& value);
    // Shortest text that reads back as the same float ("1.5", "0.1").
    static String ToString(float value);

    Float() = delete;
};

}}  // namespace Osp::Base
