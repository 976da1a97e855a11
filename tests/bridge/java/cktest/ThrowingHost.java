package cktest;

/** A host whose every method throws, as a host with a broken ad network might. */
public class ThrowingHost {
    public static int calls;

    private static RuntimeException refuse(String method) {
        calls++;
        return new IllegalStateException(method + " refused by the test host");
    }

    public static void showExitPop() { throw refuse("showExitPop"); }
    public static void showLoadingBar() { throw refuse("showLoadingBar"); }
    public static void sharePhoto(String path) { throw refuse("sharePhoto"); }
    public static boolean isConnected() { throw refuse("isConnected"); }
    public static void startAppBannerLoad() { throw refuse("startAppBannerLoad"); }
    public static void appLovinBannerLoad() { throw refuse("appLovinBannerLoad"); }
    public static boolean showStartAppFullAd() { throw refuse("showStartAppFullAd"); }
    public static boolean showApplovinFullAd() { throw refuse("showApplovinFullAd"); }
    public static boolean showStartAppRewardAd() { throw refuse("showStartAppRewardAd"); }
    public static boolean showApplovinRewardAd() { throw refuse("showApplovinRewardAd"); }
}
