/*
 * A list of Object pointers in insertion order that owns nothing by itself: items are deleted only
 * when RemoveAt or RemoveAll is asked to. Construct, Add and RemoveAt return their outcome, while
 * GetAt records it as the last result.
 */
#include "vuna/base/ArrayList.h"
#include "base/LastResult.h"

#include <algorithm>
#include <new>

namespace Osp { namespace Base { namespace Collection {

result ArrayList::Construct(int capacity)
{
    if (capacity < 0) {
        return Recorded(E_INVALID_ARG);
    }
    try {
        m_items.reserve(static_cast<std::size_t>(capacity));
    } catch (const std::exception&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Recorded(E_SUCCESS);
}

result ArrayList::Add(Object* pObj)
{
    if (pObj == nullptr) {
        return Recorded(E_INVALID_ARG);
    }
    try {
        m_items.push_back(pObj);
    } catch (const std::exception&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Recorded(E_SUCCESS);
}

Object* ArrayList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount()) {
        SetLastResult(E_OUT_OF_RANGE);
        return nullptr;
    }
    SetLastResult(E_SUCCESS);
    return m_items[static_cast<std::size_t>(index)];
}

int ArrayList::GetCount() const
{
    return static_cast<int>(m_items.size());
}

result ArrayList::RemoveAt(int index, bool deleteObject)
{
    if (index < 0 || index >= GetCount()) {
        return Recorded(E_OUT_OF_RANGE);
    }
    Object* pObj = m_items[static_cast<std::size_t>(index)];
    // Later items move down one place, so every index past the removed one shrinks by one.
    m_items.erase(m_items.begin() + index);
    if (deleteObject) {
        delete pObj;
    }
    return Recorded(E_SUCCESS);
}

void ArrayList::RemoveAll(bool deleteObjects)
{
    // Detach first: a destructor that looks at this list finds it empty.
    std::vector<Object*> items;
    items.swap(m_items);
    if (!deleteObjects) {
        return;
    }
    // An object added twice must still be deleted once.
    std::sort(items.begin(), items.end());
    // Items {a, b, a} sort to {a, a, b} and keep {a, b}, so a is deleted once.
    items.erase(std::unique(items.begin(), items.end()), items.end());
    for (Object* pObj : items) {
        delete pObj;
    }
}

}}}  // namespace Osp::Base::Collection
