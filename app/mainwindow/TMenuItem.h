#pragma once

#include <QtGui/QAction>

#include <cstdint>

// A menu item: an action with the general-purpose integer Tag.
class TMenuItem : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;

    std::int32_t Tag() const { return tag_; }
    void SetTag(std::int32_t t) { tag_ = t; }

private:
    std::int32_t tag_ = 0;
};
