/*
 * Decides which reader describes a file. The content is probed first, the extension is asked when
 * the content matches no known kind, and a refusal follows when neither helps. The refusal text is
 * written only together with Refused.
 */
#include "faces/info_kind.h"

#include "formats/file_error.h"
#include "formats/file_kind.h"
#include "formats/file_reader.h"
#include "operations/ddt_info.h"
#include "operations/recording_info.h"

namespace kwx {

InfoKind infoKindOf(const std::string& path, bool forceDdt, std::string& refusal) {
    // Returns before the file is opened, so a missing file is left for the DDT reader to report.
    if (forceDdt) return InfoKind::Ddt;
    FileKind kind = FileKind::Unknown;
    try {
        FileReader file(kFileKindProbeSize);
        if (!file.openShared(path)) {
            refusal = "Cannot open original data file '" + path + "'";
            return InfoKind::Refused;
        }
        kind = sniffFileKind(file);
    } catch (const FileError& error) {
        refusal = error.what();
        return InfoKind::Refused;
    }
    switch (kind) {
        case FileKind::Ddt: return InfoKind::Ddt;
        case FileKind::ChannelFile: return InfoKind::ChannelFile;
        case FileKind::KwxLayout:
        case FileKind::KwxCutShort: return InfoKind::Recording;
        case FileKind::Unknown: break;
    }
    // The name cannot overrule recognised content: a DDT file named .kwx has already been returned
    // as Ddt.
    if (hasDdtExtension(path)) return InfoKind::Ddt;
    if (hasKwxExtension(path)) return InfoKind::Recording;
    refusal = "'" + path +
              "' is none of the files this program reads (a KWX recording, "
              "a .kwx0 header file, a per-channel waveform file or a DDT file)";
    return InfoKind::Refused;
}

}  // namespace kwx
