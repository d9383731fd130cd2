#pragma once
// The renaming options as one group for assistive technology: a widget that
// draws nothing of its own, holding the radio buttons, whose accessible role
// is a grouping. It is named by the label whose buddy it is (the heading).
#include <QWidget>

class OptionGroup : public QWidget {
    Q_OBJECT

public:
    explicit OptionGroup(QWidget* parent);
};
