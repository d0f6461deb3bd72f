// SPDX-License-Identifier: MIT
#include "testdriver.h"

#include <QGenericPlugin>

// Loaded by the toolkit into the program under test when
// QT_QPA_GENERIC_PLUGINS names it (and QT_PLUGIN_PATH holds it), as it
// loads input drivers.
class DriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "motlettestdriver.json")

public:
    // The text after the driver's name in QT_QPA_GENERIC_PLUGINS (its
    // options) says nothing to this driver.
    QObject *create(const QString &key, const QString &) override
    {
        if (key.compare(QLatin1String("motlettestdriver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new TestDriver;
    }
};

#include "driverplugin.moc"
