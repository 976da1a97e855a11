package cktest;

/**
 * A host that has only some of the methods: the exit dialog, and an "isConnected" of the wrong
 * type, which the library must take for a missing one.
 */
public class PartialHost {
    public static int showExitPopCalls;
    public static int isConnectedCalls;

    public static void showExitPop() { showExitPopCalls++; }
    public static int isConnected() { isConnectedCalls++; return 1; }
}
