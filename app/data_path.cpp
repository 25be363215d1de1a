/*
 * Moves the remembered working folder to that of a chosen file.
 */
#include "app/data_path.h"

#include "app/path_parts.h"

namespace kwx::app {

void DataPath::setFromChosenFile(const QString& filePath) { value_ = driveAndFolderOf(filePath); }

}  // namespace kwx::app
