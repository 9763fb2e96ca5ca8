#include "RefCounted.h"

#include <cassert>
#include <cstdint>
#include <limits>

namespace Tavro { namespace util {

RefCounted::~RefCounted()
{
    // Invalidate clears the node's links, so take the next one first.
    WeakPtrBase* node = m_weakHead;
    m_weakHead = nullptr;
    while (node != nullptr) {
        WeakPtrBase* next = node->m_next;
        node->Invalidate();
        node = next;
    }
}

void RefCounted::IncreaseRefCount()
{
    assert(m_refCount < std::numeric_limits<std::uint16_t>::max() &&
           "Too many references to one object: the 16-bit count would wrap; look for a RefPtr leak");
    ++m_refCount;
}

int RefCounted::DecreaseRefCount()
{
    assert(m_refCount > 0 && "Reference count underflow: a reference was dropped twice");
    --m_refCount;
    return m_refCount;
}

void WeakPtrBase::InitWeak(RefCounted* object)
{
    RemoveWeak();
    if (object == nullptr) {
        return;
    }
    m_ptr = object;
    m_prev = nullptr;
    m_next = object->m_weakHead;
    if (m_next != nullptr) {
        m_next->m_prev = this;
    }
    object->m_weakHead = this;
}

void WeakPtrBase::RemoveWeak()
{
    if (m_ptr == nullptr) {
        return;
    }
    if (m_prev != nullptr) {
        m_prev->m_next = m_next;
    } else {
        m_ptr->m_weakHead = m_next;
    }
    if (m_next != nullptr) {
        m_next->m_prev = m_prev;
    }
    Invalidate();
}

void WeakPtrBase::Swap(WeakPtrBase* other)
{
    if (other == nullptr || other == this) {
        return;
    }
    RefCounted* mine = m_ptr;
    RefCounted* theirs = other->m_ptr;
    InitWeak(theirs);
    other->InitWeak(mine);
}

int WeakPtrBase::GetUseCount() const
{
    return m_ptr != nullptr ? m_ptr->GetRefCount() : 0;
}

void WeakPtrBase::Invalidate()
{
    m_ptr = nullptr;
    m_next = nullptr;
    m_prev = nullptr;
}

}}  // namespace Tavro::util
