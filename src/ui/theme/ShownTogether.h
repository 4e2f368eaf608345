#pragma once

class QWidget;

namespace kestrum {

// Every widget shown inside a shown parent makes Qt ask the X server where
// the pointer is (a round trip each); widgets shown while their parent is
// hidden show with it, which asks once. For its life this hides `parent`
// when `worth` it and the parent is shown and holds no focus (hiding it
// would move the focus), and shows it again at the end.
class ShownTogether {
public:
    explicit ShownTogether(QWidget* parent, bool worth = true);
    ~ShownTogether();
    ShownTogether(const ShownTogether&) = delete;
    ShownTogether& operator=(const ShownTogether&) = delete;

private:
    QWidget* m_hidden = nullptr;
};

} // namespace kestrum
