/*
 * Reads and writes the remembered data path through QSettings, either in the user's native store
 * or in a given INI file. The two factories each fill one member, and open() picks the store from
 * them anew for each read or write.
 */
#include "app/data_path_settings.h"

#include <QSettings>

#include <memory>

namespace kwx::app {
namespace {

constexpr const char* kOrganisation = "Corvane";
constexpr const char* kKey = "Data/Path";

std::unique_ptr<QSettings> open(const QString& iniPath, const QString& applicationName) {
    // A non-empty INI path wins. An object from forProgram() leaves it empty and so reaches the
    // native store.
    if (!iniPath.isEmpty()) return std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kOrganisation), applicationName);
}

}  // namespace

DataPathSettings DataPathSettings::forProgram(const QString& applicationName) {
    DataPathSettings settings;
    settings.applicationName_ = applicationName;
    return settings;
}

DataPathSettings DataPathSettings::inFile(const QString& iniPath) {
    DataPathSettings settings;
    settings.iniPath_ = iniPath;
    return settings;
}

QString DataPathSettings::read() const {
    const auto settings = open(iniPath_, applicationName_);
    const QVariant value = settings->value(QString::fromLatin1(kKey));
    // A missing key gives an invalid QVariant, which is no string and so reads as empty. A value
    // of another type is not converted either.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void DataPathSettings::write(const QString& dataPath) const {
    const auto settings = open(iniPath_, applicationName_);
    settings->setValue(QString::fromLatin1(kKey), dataPath);
    // Writes the change out now, and not at some later return to the event loop.
    settings->sync();
}

}  // namespace kwx::app
