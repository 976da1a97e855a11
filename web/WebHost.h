#pragma once
#include "bridge/HostActivity.h"

namespace ck {

/// The host of the browser build. "showExitPop" asks in the game, and since a page cannot
/// close itself the tick goes to the main screen; "showLoadingBar" shows the wait cursor;
/// "sharePhoto" hands the picture to the Web Share API (with the file where the browser can)
/// or downloads it; "isConnected" is navigator.onLine. Links (store, maker, mail) open through
/// the platform (a new tab, mailto:), behind the parent's gate the game asks first.
/// The page has shared (or downloaded) the picture, or could not.
void shareEnded();

class WebHost : public HostActivity {
public:
    bool hasMethod(const std::string& name, const std::string& signature) override;
    void callVoid(const std::string& name) override;
    bool callBool(const std::string& name) override;
    void callVoidWithString(const std::string& name, const std::string& arg) override;
};

} // namespace ck
