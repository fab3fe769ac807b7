// Records the library's messages instead of showing them, for exact asserts.
#ifndef TRAILGRID_TESTS_MESSAGE_RECORDER_H
#define TRAILGRID_TESTS_MESSAGE_RECORDER_H

#include <string>
#include <utility>
#include <vector>

#include "trailgrid/trailgrid.h"

struct MessageRecorder {
    using Message = std::pair<std::string, std::string>;  // title, text
    std::vector<Message> messages;

    MessageRecorder() { SetMessageHandler(&Record, this); }
    ~MessageRecorder() { SetMessageHandler(nullptr, nullptr); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

private:
    static void Record(const char* title, const char* text, void* context) {
        static_cast<MessageRecorder*>(context)->messages.emplace_back(title, text);
    }
};

// What CreateArea says of a side that is no power of two.
inline const MessageRecorder::Message NotPowerOfTwoMessage{
    "Error", "The new area's size has to be a power of 2 !! ( ie 16,32,64,128,256,512,1024 etc... )"};

#endif
