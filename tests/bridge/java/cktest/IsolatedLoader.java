package cktest;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;

/** Loads a class from a folder off the class path through a class loader of its own. */
public final class IsolatedLoader {
    private static URLClassLoader loader;

    private IsolatedLoader() {}

    public static Class<?> load(String folder, String name) throws Exception {
        loader = new URLClassLoader(new URL[] {new File(folder).toURI().toURL()},
                IsolatedLoader.class.getClassLoader());
        return Class.forName(name, true, loader);
    }
}
