#include "app/option_group.hpp"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* accessible_option_group(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("OptionGroup") || object == nullptr || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
}

}  // namespace

OptionGroup::OptionGroup(QWidget* parent) : QWidget(parent) {
    // Qt keeps one entry per factory, however often it is installed.
    QAccessible::installFactory(accessible_option_group);
}
