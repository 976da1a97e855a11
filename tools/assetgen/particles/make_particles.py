#!/usr/bin/python3
"""Write the game's five particle files.

    make_particles.py [OUTDIR]     OUTDIR defaults to the repository's assets/ folder

Format: an XML property list, <plist><dict> with <key>name</key> followed by one value:
<real>, <integer>, <string>, <true/> or <false/>. Positions and speeds are in the system's
own units (y up, the emitter's centre at 0, 0), angles in degrees (counter-clockwise from +x,
so 270 is straight down), colours 0..1, times in seconds; a "...Variance" key is the half-width
of a random spread. Unknown keys are rejected. The full key list with defaults is the table in
engine/particles/ParticleConfig.h. The output is the same on every run.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..', '..'))


def colour(prefix, rgba, variance=(0, 0, 0, 0)):
    out = {}
    for name, v, var in zip(('Red', 'Green', 'Blue', 'Alpha'), rgba, variance):
        out[prefix + 'Color' + name] = v
        out[prefix + 'Color' + name + 'Variance'] = var
    return out


# The bright colours of the game's palette (strawberry, mint, sky, butter, blueberry,
# caramel): each confetti piece is one of them from start to finish, never a grey or a brown.
CONFETTI_PALETTE = '#FF7AA2 #7ED6B0 #8FD3FF #FFD966 #6C7BD9 #D9893B'

# Confetti for a finished level: the emitter sits above the top edge and spans the screen,
# so the pieces fall through the whole picture, spinning and fluttering.
COMPLETE = {
    'maxParticles': 300,
    'duration': 2.5,
    'emissionRate': 110,
    'particleLifespan': 4.6, 'particleLifespanVariance': 0.8,
    'angle': 270, 'angleVariance': 25,
    'speed': 120, 'speedVariance': 60,
    'gravityx': 0, 'gravityy': -60,
    'sourcePositionVariancex': 600, 'sourcePositionVariancey': 20,
    'startParticleSize': 14, 'startParticleSizeVariance': 4,
    'finishParticleSize': 12, 'finishParticleSizeVariance': 4,
    'rotationStart': 0, 'rotationStartVariance': 180,
    'rotationEnd': 360, 'rotationEndVariance': 360,
    # Only alpha comes from these: the palette gives the colour.
    **colour('start', (1, 1, 1, 1)),
    **colour('finish', (1, 1, 1, 0.85), (0, 0, 0, 0.1)),
    'colorPalette': CONFETTI_PALETTE,
    'swayAmplitude': 40, 'swayFrequency': 0.7,
    'blendAdditive': False,
    'textureShape': 'square',
}

# A short burst of golden and pink stars flying out in every direction and fading.
EVENT = {
    'maxParticles': 160,
    'duration': 0.6,
    'emissionRate': 250,
    'particleLifespan': 0.9, 'particleLifespanVariance': 0.3,
    'angle': 90, 'angleVariance': 180,
    'speed': 300, 'speedVariance': 100,
    'gravityx': 0, 'gravityy': -120,
    'radialAcceleration': -150, 'radialAccelerationVariance': 50,
    'tangentialAcceleration': 0, 'tangentialAccelerationVariance': 60,
    'sourcePositionVariancex': 20, 'sourcePositionVariancey': 20,
    'startParticleSize': 24, 'startParticleSizeVariance': 8,
    'finishParticleSize': 6, 'finishParticleSizeVariance': 3,
    'rotationStart': 0, 'rotationStartVariance': 180,
    'rotationEnd': 180, 'rotationEndVariance': 180,
    **colour('start', (1, 0.75, 0.55, 1), (0, 0.25, 0.45, 0)),
    **colour('finish', (1, 0.6, 0.8, 0), (0, 0.2, 0.2, 0)),
    'blendAdditive': True,
    'textureShape': 'star',
}

# Flour pouring down from a tilted bag: a narrow stream that widens into a soft cloud.
FLOUR = {
    'maxParticles': 200,
    'duration': 1.0,
    'emissionRate': 120,
    'particleLifespan': 0.9, 'particleLifespanVariance': 0.3,
    'angle': 265, 'angleVariance': 20,
    'speed': 130, 'speedVariance': 40,
    'gravityx': 0, 'gravityy': -250,
    'radialAcceleration': 40, 'radialAccelerationVariance': 20,
    'sourcePositionVariancex': 6, 'sourcePositionVariancey': 4,
    'startParticleSize': 10, 'startParticleSizeVariance': 4,
    'finishParticleSize': 44, 'finishParticleSizeVariance': 12,
    **colour('start', (1, 0.98, 0.94, 0.9), (0, 0.02, 0.04, 0.1)),
    **colour('finish', (1, 0.98, 0.94, 0), (0, 0, 0, 0)),
    'blendAdditive': False,
    'textureShape': 'circle',
}

# Sugar: small white crystals tumbling down fast, a few tinted faintly blue so they glint.
SUGAR = {
    'maxParticles': 220,
    'duration': 1.0,
    'emissionRate': 150,
    'particleLifespan': 0.8, 'particleLifespanVariance': 0.2,
    'angle': 268, 'angleVariance': 10,
    'speed': 150, 'speedVariance': 40,
    'gravityx': 0, 'gravityy': -400,
    'sourcePositionVariancex': 5, 'sourcePositionVariancey': 3,
    'startParticleSize': 4, 'startParticleSizeVariance': 1.5,
    'finishParticleSize': 3, 'finishParticleSizeVariance': 1,
    'rotationStart': 0, 'rotationStartVariance': 180,
    'rotationEnd': 0, 'rotationEndVariance': 540,
    **colour('start', (0.95, 0.97, 1, 1), (0.05, 0.03, 0, 0.2)),
    **colour('finish', (1, 1, 1, 0.6), (0, 0, 0, 0.2)),
    'blendAdditive': False,
    'textureShape': 'square',
}

# Oven steam: soft grey-white puffs rising, widening and fading; runs until stopped.
STEAM = {
    'maxParticles': 60,
    'duration': -1,
    'emissionRate': 16,
    'particleLifespan': 2.6, 'particleLifespanVariance': 0.6,
    'angle': 90, 'angleVariance': 12,
    'speed': 45, 'speedVariance': 12,
    'gravityx': 0, 'gravityy': 8,
    'sourcePositionVariancex': 45, 'sourcePositionVariancey': 6,
    'startParticleSize': 18, 'startParticleSizeVariance': 6,
    'finishParticleSize': 60, 'finishParticleSizeVariance': 14,
    **colour('start', (0.92, 0.92, 0.95, 0.55), (0.04, 0.04, 0.03, 0.1)),
    **colour('finish', (0.97, 0.97, 0.98, 0), (0, 0, 0, 0)),
    'swayAmplitude': 10, 'swayFrequency': 0.4,
    'blendAdditive': False,
    'textureShape': 'circle',
}

FILES = {
    'Complete_Particle.plist': COMPLETE,
    'New_Event_Complete.plist': EVENT,
    'flour.plist': FLOUR,
    'sugar.plist': SUGAR,
    'Steram.plist': STEAM,
}

INTEGER_KEYS = {'maxParticles'}


def value_xml(key, v):
    if isinstance(v, bool):
        return '<true/>' if v else '<false/>'
    if isinstance(v, str):
        return '<string>%s</string>' % v
    if key in INTEGER_KEYS:
        return '<integer>%d</integer>' % v
    return '<real>%s</real>' % ('%.6g' % v)


def plist_xml(name, config):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!-- %s: written by tools/assetgen/particles/make_particles.py.' % name,
        '     Keys and defaults: engine/particles/ParticleConfig.h. -->',
        '<plist version="1.0">',
        '<dict>',
    ]
    for key, v in config.items():
        lines.append('    <key>%s</key>' % key)
        lines.append('    %s' % value_xml(key, v))
    lines += ['</dict>', '</plist>', '']
    return '\n'.join(lines)


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(ROOT, 'assets')
    os.makedirs(out, exist_ok=True)
    for name, config in FILES.items():
        with open(os.path.join(out, name), 'w', encoding='utf-8', newline='\n') as f:
            f.write(plist_xml(name, config))
        print('wrote', os.path.join(out, name))


if __name__ == '__main__':
    main(sys.argv)
