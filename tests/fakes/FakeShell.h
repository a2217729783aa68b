#pragma once

#include "platform/desktop/Shell.h"

#include <string>
#include <vector>

// Records what it is asked to open, in order, and opens nothing.
class FakeShell final : public IShell {
public:
    enum class Kind { TextEditor, Address };
    struct Call {
        Kind kind;
        std::string target;
        bool operator==(const Call&) const = default;
    };

    void OpenInTextEditor(const std::string& path) override { calls.push_back({Kind::TextEditor, path}); }
    void OpenAddress(const std::string& address) override { calls.push_back({Kind::Address, address}); }

    std::vector<Call> calls;
};
