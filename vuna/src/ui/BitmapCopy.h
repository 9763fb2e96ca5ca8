#pragma once
// Controls keep their own copies of the pictures they are given, each with
// the picture stretched over the control as it was last painted.

#include <memory>

#include "graphics/FittedPicture.h"
#include "vuna/base/Result.h"
#include "vuna/graphics/Bitmap.h"

namespace Osp { namespace Ui {

// Makes copy a copy of source (in the same pixel format) and fitted an
// empty picture of it, or leaves both as they are when copy holds source's
// pixels already: the same picture given again keeps what was stretched of
// it. On a failure (E_INVALID_ARG for an unconstructed source,
// E_OUT_OF_MEMORY) both stay as they were.
result KeepCopy(const Osp::Graphics::Bitmap& source, std::unique_ptr<Osp::Graphics::Bitmap>& copy,
                std::unique_ptr<Osp::Graphics::FittedPicture>& fitted);

}}  // namespace Osp::Ui
