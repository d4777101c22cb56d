#pragma once
#include <stdexcept>

// An operation the object does not offer at all (as opposed to one that failed).
class NotSupportedException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
