#pragma once
// A result screen's request under the loading toast: the toast goes when the reply comes; a
// refusal shows the server's message and a failed request "加载失败"; an accepted reply's data
// goes to `show` while the ticket it was sent under is live (the screen lives, no newer request of
// its purpose, the same log-in).
#include <functional>
#include <memory>
#include <string>

#include "classify/ProgressHUD_Toast.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "network/KpRequestOwner.h"

template <class Screen>
void postUnderLoadingToast(const std::shared_ptr<Screen>& screen, const KpRequestTicket& ticket, const std::string& path,
                           const Value& fields, std::function<void(Screen&, const Value& data)> show) {
  ProgressHUD_Toast::showMessage("", screen->view());
  std::weak_ptr<Screen> weak = screen;
  KpNetwork::POSTWithURL(
      path, fields,
      ticket.guard([weak, show = std::move(show)](const Value& reply) {
        auto s = weak.lock();
        if (!s) return;
        ProgressHUD_Toast::hideHUDForView(s->view());
        if (!KpReply::succeeded(reply, KpReply::Reading::IsOne)) {
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
          return;
        }
        show(*s, valueFor(reply, "data"));
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto s = weak.lock();
        if (!s) return;
        ProgressHUD_Toast::hideHUDForView(s->view());
        ProgressHUD_Toast::showError("加载失败");
      }));
}
