#pragma once
// A picture stretched over a control, kept ready to composite: a control
// shows the same picture at the same size frame after frame, and stretching
// it (cairo's GOOD filter) and converting it to premultiplied pixels costs
// far more than compositing the result. The owner calls Forget when it is
// given another picture; a new size makes the picture again by itself.

#include <memory>

#include "vuna/base/Result.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/graphics/Geometry.h"

namespace Osp { namespace Graphics {

class CanvasSurface;

class FittedPicture {
public:
    FittedPicture();
    ~FittedPicture();
    FittedPicture(const FittedPicture&) = delete;
    FittedPicture& operator=(const FittedPicture&) = delete;

    // Paints bitmap stretched over destination: the same pixels as
    // canvas.DrawBitmap(destination, bitmap), which it falls back to when
    // the picture cannot be kept.
    result Draw(Canvas& canvas, const Rectangle& destination, const Bitmap& bitmap);
    void Forget();

private:
    result Make(const Dimension& size, const Bitmap& bitmap);

    Dimension m_size;                          // what is kept is of this size; 0 x 0 when nothing is
    std::shared_ptr<CanvasSurface> m_picture;  // null when nothing or a transparent picture is kept
    bool m_transparent = false;                // the picture kept is fully transparent
};

}}  // namespace Osp::Graphics
