#pragma once
// Which kind of file info describes: told by its content, read without
// exclusive access. A file that is none of the kinds is still surveyed as the
// kind its extension names, so that a damaged recording gets its problems listed.

#include <string>

namespace kwx {

enum class InfoKind { Recording, Ddt, ChannelFile, Refused };

// `forceDdt`: read as a DDT file whatever it holds. Refused sets `refusal`.
InfoKind infoKindOf(const std::string& path, bool forceDdt, std::string& refusal);

}  // namespace kwx
