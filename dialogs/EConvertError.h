#pragma once

#include <stdexcept>
#include <string>

// A text that is not a number where a number was required. Its message is
// complete and meant for the user, e.g. "'abc' is not a valid integer value."
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};
