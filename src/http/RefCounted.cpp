/*
 * Keeps an intrusive 16-bit reference count that saturates instead of wrapping, and a doubly
 * linked list of weak pointers headed in the object. Each weak pointer links itself in at the head
 * when bound and unlinks itself when rebound or removed; the object's destructor clears every one
 * still listed, so they read null afterwards.
 */
#include "RefCounted.h"

#include <cassert>
#include <cstdint>
#include <limits>

#include "vuna/base/Log.h"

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

namespace {

// The count's ceiling: once reached, both IncreaseRefCount and DecreaseRefCount leave it there.
const std::uint16_t SATURATED = std::numeric_limits<std::uint16_t>::max();

}  // namespace

void RefCounted::IncreaseRefCount()
{
    if (m_refCount == SATURATED) {
        return;
    }
    ++m_refCount;
    if (m_refCount == SATURATED) {
        // Wrapping to 0 would delete the object under its holders' feet;
        // a count that can no longer tell keeps it for good instead.
        AppLogException("An object has %u references, as many as its count holds: it will never be deleted. "
                        "Look for a RefPtr that is never released.",
                        static_cast<unsigned>(SATURATED));
    }
}

int RefCounted::DecreaseRefCount()
{
    assert(m_refCount > 0 && "Reference count underflow: a reference was dropped twice");
    // The count never goes below zero even with the assert compiled out; the result is the count
    // left.
    if (m_refCount != SATURATED && m_refCount > 0) {
        --m_refCount;
    }
    return m_refCount;
}

void WeakPtrBase::InitWeak(RefCounted* object)
{
    // Leaves any list it was in before joining the new object's.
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
    // The head has no previous node, so the object's head moves to the next one.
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
    // Both targets are read first, since each InitWeak unbinds the pointer it runs on.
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
