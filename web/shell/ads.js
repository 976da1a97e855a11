// The game's ads in the browser. No ad network's code is included: `?demo-ads` shows the
// game's built-in demo ads. A site with a provider of its own defines, before game.js runs:
//
//   window.cupcakeKitchenAds = {
//     // optional: start loading a placement ("home", "gameover", "rewarded", "video",
//     // "rewardedVideo")
//     load(placement) {},
//     // whether the placement can be shown now
//     isAvailable(placement) { return false; },
//     // show it over the game; settle when it has been closed, with {rewarded: true} when a
//     // rewarded one was watched to the end
//     show(placement) { return Promise.resolve({rewarded: false}); },
//   };
//
// The game then asks it instead of serving nothing (web/PageAdKit.cpp); it shows no banner.
window.cupcakeKitchenAds = window.cupcakeKitchenAds || null;
