// The game's ads in the browser. No ad network's code is included here: `?demo-ads` shows
// the game's built-in demo ads. A site that wants its own provider can define, before
// game.js runs:
//
//   window.cupcakeKitchenAds = {
//     // a placement ("home", "gameover", "rewarded") may be shown now
//     isAvailable(placement) { return false; },
//     // show it; resolve when it has been closed
//     show(placement) { return Promise.resolve(); },
//   };
//
// Nothing of it is called yet by this build; it marks where a provider plugs in.
window.cupcakeKitchenAds = window.cupcakeKitchenAds || null;
