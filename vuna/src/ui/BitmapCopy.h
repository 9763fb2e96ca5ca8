#pragma once
// Controls keep their own copies of the pictures they are given.

#include <memory>

#include "vuna/graphics/Bitmap.h"

namespace Osp { namespace Ui {

// A copy in the same pixel format; null with the failure as last result.
std::unique_ptr<Osp::Graphics::Bitmap> CopyBitmap(const Osp::Graphics::Bitmap& source);

}}  // namespace Osp::Ui
