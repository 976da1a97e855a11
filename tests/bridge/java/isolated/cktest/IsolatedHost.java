package cktest;

/**
 * A host activity outside the class path: only the class loader that loaded it sees it, as only
 * an app's own loader sees the app's activity on Android.
 */
public class IsolatedHost {
    public static int isConnectedCalls;

    public static boolean isConnected() {
        isConnectedCalls++;
        return true;
    }

    public static native void bindHost();

    /** Runs the native method from this class, so the VM looks classes up with its loader. */
    public static void load() {
        bindHost();
    }
}
