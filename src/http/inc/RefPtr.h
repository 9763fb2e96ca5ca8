#pragma once
// An intrusive smart pointer to a RefCounted object. Copies share the object;
// the last RefPtr to let go deletes it, unless the object was made
// non-deletable.

#include <cassert>
#include <type_traits>

#include "RefCounted.h"

namespace Tavro { namespace util {

// Fails to compile for a T that does not derive from RefCounted.
template <typename T>
inline void assertRefCounted(T*)
{
    static_assert(std::is_base_of<RefCounted, T>::value, "RefPtr<T> needs T to derive from Tavro::util::RefCounted");
}

template <typename T>
class RefPtr {
public:
    RefPtr() : m_ptr(nullptr) {}

    // Takes a new reference to object (null allowed).
    explicit RefPtr(T* object) : m_ptr(object)
    {
        assertRefCounted(object);
        if (m_ptr != nullptr) {
            Counted(m_ptr)->IncreaseRefCount();
        }
    }

    RefPtr(const RefPtr& other) : m_ptr(other.m_ptr)
    {
        if (m_ptr != nullptr) {
            Counted(m_ptr)->IncreaseRefCount();
        }
    }

    // Takes other's reference over; other is null afterwards.
    RefPtr(RefPtr&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }

    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other)
    {
        if (m_ptr != other.m_ptr) {
            // Take the new reference before dropping the old one: the old
            // object may be what keeps other alive.
            RefPtr taken(other);
            swap(taken);
        }
        return *this;
    }

    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            // Dropped after the move: the old object may be what keeps other alive.
            RefPtr dropped(static_cast<RefPtr&&>(*this));
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
        }
        return *this;
    }

    void reset()
    {
        RefCounted* object = Counted(m_ptr);
        if (object == nullptr) {
            return;
        }
        // Null first: the object's destructor may look at this pointer.
        m_ptr = nullptr;
        if (object->DecreaseRefCount() == 0 && object->IsDeletable()) {
            delete object;
        }
    }

    T* get() const { return m_ptr; }
    T* operator->() const
    {
        assert(m_ptr);
        return m_ptr;
    }
    T& operator*() const
    {
        assert(m_ptr);
        return *m_ptr;
    }

    int use_count() const { return m_ptr != nullptr ? Counted(m_ptr)->GetRefCount() : 0; }
    bool unique() const { return use_count() == 1; }

    void swap(RefPtr& other)
    {
        T* mine = m_ptr;
        m_ptr = other.m_ptr;
        other.m_ptr = mine;
    }

    explicit operator bool() const { return m_ptr != nullptr; }

private:
    // The object as its RefCounted base, wherever that base sits in T.
    static RefCounted* Counted(T* object) { return object; }

    T* m_ptr;
};

template <typename T>
inline bool operator==(const RefPtr<T>& left, const RefPtr<T>& right)
{
    return left.get() == right.get();
}

template <typename T>
inline bool operator!=(const RefPtr<T>& left, const RefPtr<T>& right)
{
    return left.get() != right.get();
}

}}  // namespace Tavro::util
