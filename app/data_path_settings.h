#pragma once
// The one setting the program keeps: the data path, in section "Data", key
// "Path" of the per-user settings of the company "Corvane" and this program
// (named after its executable).

#include <QString>

namespace kwx::app {

class DataPathSettings {
public:
    // The per-user store of the program `applicationName`.
    static DataPathSettings forProgram(const QString& applicationName);
    // A store kept in the given INI file (tests use one of their own).
    static DataPathSettings inFile(const QString& iniPath);

    // A missing or unreadable value reads as empty.
    QString read() const;
    void write(const QString& dataPath) const;

private:
    QString applicationName_;
    QString iniPath_;
};

}  // namespace kwx::app
