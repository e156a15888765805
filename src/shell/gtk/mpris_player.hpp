#pragma once
// The media controls on Linux desktops: an MPRIS player (org.mpris.MediaPlayer2) on the
// session bus under the name org.mpris.MediaPlayer2.sonvale. Desktops drive it from
// their media controls and answer the media keys through it.
#include <memory>

#include "media_controls/media_controls_backend.hpp"

namespace sonvale::gtk {

std::unique_ptr<MediaControlsBackend> make_mpris_player();

}  // namespace sonvale::gtk
