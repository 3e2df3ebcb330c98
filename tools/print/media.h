// The media the resource folder lists, the modes each is offered in, and the black ink each is
// made for; and the simulated printer's status reply that tells the module which black is loaded.
#pragma once

#include <string>
#include <vector>

namespace korvane::print {

struct MediaList {
  // The media-type names in table order: the media, an underscore and the mode (P101_720x720).
  std::vector<std::string> types;
  // The media (P101), each once, in table order.
  std::vector<std::string> Kinds() const;
  // The modes offered for one media (720x720), in table order.
  std::vector<std::string> ModesOf(const std::string& kind) const;
};

MediaList ReadMediaList(const std::string& resources);

// True when the media type is listed for matte black alone: the printer then holds matte black.
bool MediumWantsMatte(const std::string& resources, const std::string& mediaType);

// Writes the simulated printer's reply, ready and full of ink with photo or matte black loaded, and
// points the status channel at it (KORVANE_STATUS_REPLY); false with the reason when it cannot.
bool WriteSimulatedReply(const std::string& path, bool matte, std::string& error);

}  // namespace korvane::print
