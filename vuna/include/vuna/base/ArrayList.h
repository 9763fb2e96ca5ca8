#pragma once
// A list of object pointers. The list does not own its elements unless it is
// told to delete them in RemoveAll(true) or RemoveAt(index, true).

#include <vector>

#include "vuna/base/Object.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Base { namespace Collection {

class IList : public Object {
public:
    ~IList() override = default;
    virtual result Add(Object* pObj) = 0;        // E_INVALID_ARG for null
    virtual Object* GetAt(int index) const = 0;  // null + E_OUT_OF_RANGE when outside
    virtual int GetCount() const = 0;
    virtual result RemoveAt(int index, bool deleteObject) = 0;
    virtual void RemoveAll(bool deleteObjects) = 0;
};

class ArrayList : public IList {
public:
    ArrayList() = default;
    ~ArrayList() override = default;  // does not delete the elements
    ArrayList(const ArrayList&) = delete;
    ArrayList& operator=(const ArrayList&) = delete;

    // Reserves room for capacity elements; a negative one gives E_INVALID_ARG.
    result Construct(int capacity = 10);

    result Add(Object* pObj) override;
    Object* GetAt(int index) const override;
    int GetCount() const override;
    result RemoveAt(int index, bool deleteObject) override;
    void RemoveAll(bool deleteObjects) override;

private:
    std::vector<Object*> m_items;  // not owned unless removed with delete
};

}}}  // namespace Osp::Base::Collection
