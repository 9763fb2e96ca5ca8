/*
 * Gives a control its own copy of a bitmap together with a fresh fitted picture for it.
 */
#include "ui/BitmapCopy.h"

#include <new>

namespace Osp { namespace Ui {

result KeepCopy(const Osp::Graphics::Bitmap& source, std::unique_ptr<Osp::Graphics::Bitmap>& copy,
                std::unique_ptr<Osp::Graphics::FittedPicture>& fitted)
{
    if (!source.IsConstructed()) {
        return E_INVALID_ARG;
    }
    // Both must exist for the shortcut; when either is missing a new pair is made even for the
    // same pixels.
    if (copy && fitted && copy->SharesPixelsWith(source)) {
        return E_SUCCESS;
    }
    std::unique_ptr<Osp::Graphics::Bitmap> newCopy(new (std::nothrow) Osp::Graphics::Bitmap());
    std::unique_ptr<Osp::Graphics::FittedPicture> newFitted(new (std::nothrow) Osp::Graphics::FittedPicture());
    if (!newCopy || !newFitted) {
        return E_OUT_OF_MEMORY;
    }
    const result r = newCopy->Construct(source, Osp::Graphics::Rectangle(0, 0, source.GetWidth(), source.GetHeight()));
    if (IsFailed(r)) {
        return r;
    }
    // Nothing is replaced until construction has succeeded, so on any failure the caller keeps its
    // old pair.
    copy = std::move(newCopy);
    fitted = std::move(newFitted);
    return E_SUCCESS;
}

}}  // namespace Osp::Ui
