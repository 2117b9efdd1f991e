// Holds back the break signals while a file is created and recorded for the
// handler, or forgotten and removed; see decisions: picscrub-break-at-creation.
#pragma once

#include <signal.h>

class BREAKS_HELD {
  public:
    BREAKS_HELD() {
        sigset_t breaks;
        sigemptyset(&breaks);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE}) sigaddset(&breaks, sig);
        sigprocmask(SIG_BLOCK, &breaks, &before_);
    }
    ~BREAKS_HELD() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    BREAKS_HELD(const BREAKS_HELD&) = delete;
    BREAKS_HELD& operator=(const BREAKS_HELD&) = delete;

  private:
    sigset_t before_;
};
