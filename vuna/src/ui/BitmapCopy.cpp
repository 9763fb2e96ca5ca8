#include "ui/BitmapCopy.h"

#include <new>

namespace Osp { namespace Ui {

std::unique_ptr<Osp::Graphics::Bitmap> CopyBitmap(const Osp::Graphics::Bitmap& source)
{
    if (!source.IsConstructed()) {
        SetLastResult(E_INVALID_ARG);
        return nullptr;
    }
    try {
        std::unique_ptr<Osp::Graphics::Bitmap> copy(new Osp::Graphics::Bitmap());
        const result r = copy->Construct(source, Osp::Graphics::Rectangle(0, 0, source.GetWidth(), source.GetHeight()));
        if (IsFailed(r)) {
            SetLastResult(r);
            return nullptr;
        }
        return copy;
    } catch (const std::bad_alloc&) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
}

}}  // namespace Osp::Ui
