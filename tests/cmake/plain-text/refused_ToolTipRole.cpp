/*
 * Model data that returns path for the tooltip role and nothing otherwise.
 */
#include <QModelIndex>
#include <QVariant>
QVariant data(const QString& path, int role)
{
    if (role == Qt::ToolTipRole) return path;
    return {};
}
