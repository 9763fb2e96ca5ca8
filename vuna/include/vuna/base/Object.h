#pragma once

namespace Osp { namespace Base {

// Common root of the objects that collections hold, so that a list can delete
// what it owns through a virtual destructor.
class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

}}  // namespace Osp::Base
