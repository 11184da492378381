/*
 * Plays "ui_page" each time a paging carousel settles. It keeps the new player in a map keyed by
 * the carousel's address, so the player stays alive until that carousel settles again. A weak
 * reference to the carousel lets entries of carousels that are gone be found and dropped.
 */
#include "study/KpPageSound.h"

#include <map>
#include <memory>

#include "Lib/audio/KpScreenSound.h"
#include "media/AVAudioPlayer.h"
#include "pagedflow/PagedFlowView.h"

namespace {

struct Kept {
  std::weak_ptr<UIResponder> carousel;
  std::shared_ptr<AVAudioPlayer> player;
};

// Per carousel, the player of its last settle; entries of carousels gone are dropped.
std::map<const PagedFlowView*, Kept>& kept() {
  static std::map<const PagedFlowView*, Kept> players;
  return players;
}

}  // namespace

void KpPageSound::install() {
  PagedFlowView::setSettleHandler([](PagedFlowView& flowView, long) {
    auto& players = kept();
    // Pruning first means a new carousel at a freed address never inherits a stale entry.
    std::erase_if(players, [](const auto& entry) { return entry.second.carousel.expired(); });
    auto player = KpScreenSound::play("ui_page");
    if (!player) {
      // When no player is made, the carousel's previous player is released too.
      players.erase(&flowView);
      return;
    }
    players[&flowView] = Kept{flowView.weak_from_this(), player};
  });
}
