#pragma once
// The data path: the working folder the program remembers from one run to the
// next (a drive and folder ending in a separator, or empty). Choosing the
// source file of a function moves it to that file's folder; it reaches the
// settings store only when the main window closes.

#include <QString>

namespace kwx::app {

class DataPath {
public:
    const QString& value() const { return value_; }
    bool isEmpty() const { return value_.isEmpty(); }
    void set(const QString& value) { value_ = value; }

    // The rule of the source "Browse..." buttons: the folder of the chosen file.
    void setFromChosenFile(const QString& filePath);

private:
    QString value_;
};

}  // namespace kwx::app
