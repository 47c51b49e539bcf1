#pragma once

// A request of a task record to the task cycle: a kill, a suspension, a resumption, a notice or a
// change of trust, carried out by the request pass.

#include <QString>

// Requests held by task records anywhere: in the task list, in the global record, in copies. While
// none is held the request pass has nothing to carry out and reads no task. Each request field
// keeps the count itself, so a request set by any road (a rule, a command, an answer, a check, a
// record copied or loaded) is counted without its writer knowing.
int HeldTaskRequests();
void ChangeHeldTaskRequests(int Change);

// A request field: reads as its value, and holds a request while its value is not the empty one.
template <typename T> class TTaskRequest {
public:
    TTaskRequest() = default;
    TTaskRequest(const TTaskRequest& Other)
        : value_(Other.value_)
    {
        Count(1);
    }
    ~TTaskRequest() { Count(-1); }
    TTaskRequest& operator=(const TTaskRequest& Other) { return *this = Other.value_; }
    TTaskRequest& operator=(const T& Value)
    {
        Count(-1);
        value_ = Value;
        Count(1);
        return *this;
    }

    operator const T&() const { return value_; }
    bool operator==(const TTaskRequest& Other) const { return value_ == Other.value_; }

    // For a notice's text.
    bool isEmpty() const { return value_.isEmpty(); }
    void clear() { *this = T(); }

private:
    void Count(int Change) const
    {
        if (value_ != T())
            ChangeHeldTaskRequests(Change);
    }

    T value_{};
};
