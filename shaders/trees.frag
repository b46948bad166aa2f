// Trees: the Black Forest at dusk turning to night, painted in 2D on the
// background quad. Four layers of fir silhouettes stand on rolling ridges,
// each shifted by a slow sideways drift scaled by its distance (parallax),
// with mist between them. The sky cools from a sunset glow to midnight
// blue, the moon rises behind the far ridges and the stars come out; later
// fireflies blink on the beat among the near trees, and two great spruces
// frame the view, the left one's bare trunk carrying bark. noiseTex gives
// the mist, the bark, the moon's face and the stars' brightness, read by
// texelFetch so the clamped border of the texture can never show.
// The vertex shader has already turned the time into colours and positions
// (see trees.vert). Work that only some pixels need is done in loops whose
// length each pixel sets (the trees near a ridge's crest, the ridges not
// hidden behind a nearer one); the rest is kept short, since a software
// rasteriser runs every line for every pixel.
// Lighting is done in linear colour, then tone-mapped, gamma-encoded and
// dithered here, since the image is stored in 8 bits.
#version 330 compatibility

uniform sampler2D noiseTex;

in vec2 screen;
in vec2 pos;              // x -0.9..0.9, y 0 bottom..1 top
flat in vec4 evening;     // dusk, stars, lift before the next scene, fireflies
flat in vec4 drift;       // camera drift, side the big trunk is lit from, time, glow on the trunk
flat in vec4 moon;        // moon centre (xy), its light, its halo
flat in vec4 blinks;      // firefly brightness on each beat of the bar
flat in vec3 fogFar;      // fog colour away from the moon
flat in vec3 fogMoon;     // what the moon adds to it right below
flat in vec3 firCol;      // the firs' dark green
flat in vec3 barkLight;   // light on the big trunk
out vec4 fragColor;

const float PI = 3.14159265;
const vec4 LAYER = vec4(0.0, 1.0, 2.0, 3.0);
// 1 / the width of the glow along each ridge's trees (0.002 + 0.001 * layer)
const vec4 EDGE_GLOW = vec4(500.0, 1000.0 / 3.0, 250.0, 200.0);

// Hashes without sine: a few multiplies, cheap on every pixel.
float hash1(float n) {
    n = fract(n * 0.1031);
    n *= n + 33.33;
    n *= n + n;
    return fract(n);
}
float hash2(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// sin(x) from a corrected parabola per half period (error about 0.001): a
// third of the built-in's work.
float fastSin(float x) {
    float f = fract(x * (0.5 / PI) + 0.5) * 2.0 - 1.0;
    float y = 4.0 * f * (1.0 - abs(f));
    return 0.225 * (y * abs(y) - y) + y;
}
vec4 fastSin(vec4 x) {
    vec4 f = fract(x * (0.5 / PI) + 0.5) * 2.0 - 1.0;
    vec4 y = 4.0 * f * (1.0 - abs(f));
    return 0.225 * (y * abs(y) - y) + y;
}

vec3 lin(vec3 srgb) { return pow(srgb, vec3(2.2)); }

// smoothstep(0, 1, x). Where the edges of a smoothstep are not constants
// the built-in divides by their distance; the callers below scale x by a
// known reciprocal instead.
float ramp(float x) {
    x = clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

float pick(vec4 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : (i == 2 ? v.z : v.w)); }

// One texel of the noise, wrapping. The noise is smooth over many texels
// and is read here at about a texel per pixel or finer, so the nearest
// texel is as good as a filtered read at a quarter of the cost.
vec3 tap(vec2 uv) {
    vec2 size = vec2(textureSize(noiseTex, 0));
    return texelFetch(noiseTex, ivec2(min(fract(uv) * size, size - 1.0)), 0).rgb;
}

// Signed horizontal distance to a spruce silhouette whose foot is at the
// origin of q: a bare trunk up to "bare" of the height, then tiers of boughs,
// each a sawtooth step of the narrow cone that rises steeply at its underside
// and tapers to the next, with a per-tier reach so no two trees match. The
// profile is continuous in height, so the edge stays clean under the
// derivative-based anti-aliasing. The caller gives the height as a fraction
// of the tree's, y, and 1 / (1 - bare), as it has them without dividing.
float spruce(vec2 q, float h, float y, float w, float tiers, float bare, float ibare, float trunk, float boughs,
             float seed) {
    float u = clamp((y - bare) * ibare, 0.0, 1.0);
    float tier = u * tiers + 0.3 * fastSin(u * 17.0 + seed);
    float f = fract(tier);
    // Each side of each tier reaches its own length.
    float reach = 0.7 + 0.6 * hash1(floor(tier) + seed + step(0.0, q.x) * 31.0);
    // A steep underside, then a concave upper side: the tips hang down.
    float bough = (1.0 - f) * (1.0 - f) * smoothstep(0.0, 0.12, f) * reach;
    float crown = w * (1.0 - u) * (1.0 - boughs + boughs * bough) * ramp((y - bare) * (1.0 / 0.06) + 0.5);
    float width = max(crown, trunk * (1.0 - 0.5 * y));
    return max(max(abs(q.x) - width, (y - 1.0) * h), -q.y);
}

void main() {
    vec2 p = pos;
    // The size of a pixel, and its reciprocal: divisions are dear on a
    // software renderer, so the ones by the pixel size share one.
    float px = fwidth(p.y), ipx = 1.0 / px;
    vec3 fly = lin(vec3(0.91, 0.78, 0.42));
    float dusk = evening.x, starAmt = evening.y, lift = evening.z, flyAmt = evening.w;
    float cam = drift.x, t = drift.z;

    // ---------------------------------------------------------------- sky
    vec3 skyTopDusk = lin(vec3(0.16, 0.20, 0.42));
    vec3 skyMidDusk = lin(vec3(0.58, 0.42, 0.62));
    vec3 skyLowDusk = lin(vec3(0.98, 0.62, 0.42));
    vec3 skyTopNight = lin(vec3(0.043, 0.078, 0.19)); // midnight blue
    vec3 skyLowNight = lin(vec3(0.12, 0.19, 0.34));
    float h = clamp((p.y - 0.25) * (1.0 / 0.75), 0.0, 1.0);
    vec3 skyDusk = mix(mix(skyLowDusk, skyMidDusk, smoothstep(0.0, 0.35, h)), skyTopDusk, smoothstep(0.25, 1.0, h));
    // The sun went down on the left: its glow hugs the horizon there.
    vec2 sunD = (p - vec2(-0.55, 0.2)) * vec2(0.55, 1.6);
    skyDusk += lin(vec3(1.0, 0.55, 0.3)) * 0.9 * exp2(-5.05 * length(sunD));
    vec3 skyNight = mix(skyLowNight, skyTopNight, smoothstep(0.0, 0.8, h));
    vec3 col = mix(skyNight, skyDusk, dusk);

    // Moon halo, soft and wide.
    const float moonR = 0.042;
    vec3 moonCol = lin(vec3(0.95, 0.91, 0.81));              // cream enamel
    vec2 md = p - moon.xy;
    float mdist = length(md);
    float e8 = exp2(-11.54 * mdist);                        // exp(-8 d)
    float e32 = e8 * e8;
    e32 *= e32;
    col += moonCol * (e8 * 0.2 + e32 * 0.3) * moon.w;
    // What lies behind the trees' edges: they glow with it (backlight).
    vec3 backlight = col;

    // One read of the noise serves the sky: the moon's seas inside its
    // disc, the stars and the milky band everywhere else.
    vec2 mu = md * (1.0 / moonR);
    bool onMoon = mdist < moonR + 2.0 * px;
    vec3 n = tap(onMoon ? mu * 0.09 + vec2(0.62, 0.37) : p * vec2(0.3, 0.45) + vec2(0.3, 0.1));

    // Stars: one candidate per cell, kept by a hash, many faint and a few
    // bright; the noise gathers them into a faint milky band across the sky.
    // They twinkle gently; being at infinity, the drift does not move them.
    vec2 sp = p * 34.0;
    vec2 cell = floor(sp);
    float keep = hash2(cell);
    vec2 spos = cell + 0.25 + 0.5 * fract(keep * vec2(37.17, 91.31));
    float across = p.y - 0.55 - 0.35 * p.x;
    float band = exp2(-43.3 * across * across) * (0.4 + 0.6 * smoothstep(0.3, 0.8, n.r));
    float bright = smoothstep(0.72 - 0.25 * band, 1.0, keep);
    bright = bright * bright * (0.5 + n.g);
    float isigma = min(1.0 / 0.0015, 1.3333333 * ipx) * (1.0 / 34.0);
    float twinkle = 0.7 + 0.3 * fastSin(t * (2.0 + 3.0 * keep) + keep * 40.0);
    vec2 so = sp - spos;
    float star = exp2(-1.4427 * dot(so, so) * (isigma * isigma)) * bright * twinkle;
    vec3 tint = mix(vec3(0.8, 0.88, 1.0), vec3(1.0, 0.85, 0.65), fract(keep * 13.7));
    float skyMask = smoothstep(0.3, 0.5, p.y) * (1.0 - e8);
    vec3 milky = lin(vec3(0.45, 0.5, 0.7)) * 0.05 * band * (0.3 + 0.7 * n.b);
    col += (tint * star * 2.2 + milky) * starAmt * skyMask;

    // The moon's disc, with darker seas from the noise, drawn over the stars.
    float disc = clamp(0.5 - (mdist - moonR) * ipx, 0.0, 1.0);
    float limb = sqrt(max(1.0 - dot(mu, mu), 0.0));
    vec3 face = moonCol * (0.7 + 0.3 * smoothstep(0.65, 0.3, n.r)) * (0.75 + 0.25 * limb);
    col = mix(col, face * moon.z * 1.8 * (1.0 + 0.4 * lift), disc);

    // ---------------------------------------------------------------- forest
    vec3 fogCol = fogFar + fogMoon * exp2(-4.33 * abs(p.x - moon.x));

    // The four ridges, far (0) to near (3): where each stands under this
    // pixel, and its trees' size.
    vec4 X = p.x + cam * (0.06 + 0.12 * LAYER + 0.06 * LAYER * LAYER) + LAYER * 7.31;
    vec4 fr = 3.2 - 0.5 * LAYER;
    vec4 ridge = 0.37 - 0.085 * LAYER + (0.04 + 0.012 * LAYER) * fastSin(X * fr + 1.7 * LAYER + 1.0)
               + 0.018 * fastSin(X * fr * 2.7 + LAYER * 4.0);
    vec4 above = p.y - ridge;
    vec4 TH = 0.05 * (1.0 + 0.75 * LAYER + 0.25 * LAYER * LAYER);
    // A ridge whose ground lies over this pixel hides all those behind it.
    bvec4 hides = lessThan(above, vec4(-4.0 * px));
    int first = hides.w ? 3 : (hides.z ? 2 : (hides.y ? 1 : 0));
    // Only pixels near a visible ridge's crest can meet a tree's edge (the
    // margins keep the derivatives below clean where the test changes).
    vec4 near = step(-4.0 * px, above) * step(above, 1.3 * TH - 0.03 + 4.0 * px) * step(float(first), LAYER);
    // The trees of the cell under this pixel and of its neighbours where
    // they can reach it: a tree is narrower than a cell and jitters by an
    // eighth of one, so no others can. How far the widest possible tree
    // reaches at this height decides whether each neighbour is tried (with
    // a few pixels to spare, so neighbouring pixels agree near an edge).
    // All of them are drawn in one loop.
    vec4 icw = 1.0 / (0.3 * TH);                  // cells per unit
    vec4 cellPos = X * icw;
    vec4 phase = fract(cellPos);
    vec4 reach = (0.289 * (1.3 * TH - above - 0.03) + 4.0 * px) * icw;
    vec4 tryL = near * step(phase + 0.375, reach);
    vec4 tryR = near * step(1.375 - phase, reach);
    ivec4 cnt = ivec4(near + tryL + tryR);
    int n0 = cnt.x, n1 = n0 + cnt.y, n2 = n1 + cnt.z, items = n2 + cnt.w;
    vec4 dTree = vec4(1.0);
    int j = 0;
    do {
        int li = j < n0 ? 0 : (j < n1 ? 1 : (j < n2 ? 2 : 3));
        float fi = float(li);
        float th = 0.05 + fi * (0.0375 + 0.0125 * fi);
        // This layer's turns: its own cell, then the left neighbour if
        // tried, then the right one.
        int turn = j - (li == 0 ? 0 : (li == 1 ? n0 : (li == 2 ? n1 : n2)));
        float cp = pick(cellPos, li);
        float c = floor(cp) + (turn == 0 ? 0.0 : (turn == 1 && pick(tryL, li) > 0.5 ? -1.0 : 1.0));
        // One hash gives the tree its height, its place in the cell and its
        // girth.
        float r = hash1(c + fi * 101.0);
        float ht = th * (0.6 + 0.7 * r);
        // Standing on the ridge under this pixel rather than under the
        // tree's foot: the difference is lost in the ridge's fill.
        vec2 q = vec2((cp - c - 0.25 - 0.5 * fract(r * 7.13)) * 0.3 * th, pick(above, li) + 0.03);
        // The wind sways the tops, more in the nearer layers.
        float sway = q.y / ht;
        q.x -= 0.01 * (0.3 + fi * 0.3) * ht * sway * sway * fastSin(t * 0.9 + c * 1.3 + fi);
        float d = spruce(q, ht, sway, ht * (0.2 + 0.06 * fract(r * 3.71)), 3.0 + fi, 0.1, 1.0 / 0.9, ht * 0.012,
                         0.25 + 0.12 * fi, c);
        dTree = j < items ? min(dTree, mix(vec4(1.0), vec4(d), equal(LAYER, vec4(fi)))) : dTree;
        j++;
    } while (j < items);
    // Edge coverage from the screen gradient, capped so that a jump between
    // neighbouring pixels cannot smear into a faint line.
    vec4 dl = min(above, dTree);
    vec4 cover = clamp(0.5 - dl / clamp(fwidth(dl), 1e-5, 6.0 * px), 0.0, 1.0);

    // Two great spruces stand close, at the frame's edges (only the nearer
    // one can reach this pixel): the left one's bare lower trunk carries
    // bark from the noise (vertical furrows), shaded as a cylinder lit from
    // the sky's bright side. Where the one that can reach this pixel stands,
    // and where its bark is read, are found here: the noise is read by the
    // ridges' loop below, on one more turn where the trunk shows, so that
    // the rest of the picture does not pay for a tap of its own.
    bool right = p.x + cam > 0.13;
    float bigFi = right ? 1.0 : 0.0;
    float bigHt = right ? 1.3 : 1.55;
    float bare = right ? 0.08 : 0.3;
    vec2 bq = vec2(p.x - (right ? 0.9 : -0.64) + cam, p.y + 0.04);
    bq.x -= 0.006 * (bq.y * bq.y) * fastSin(t * 0.7 + 2.0 * bigFi - 1.0);
    float by = bq.y * (right ? 1.0 / 1.3 : 1.0 / 1.55);   // height as a fraction of the tree's
    float halfW = 0.04 * (1.0 - 0.5 * by);
    float isTrunk = (1.0 - ramp((by - bare + 0.02) * (1.0 / 0.03))) * clamp(0.5 - (abs(bq.x) - halfW) * ipx, 0.0, 1.0);
    // Bark: angle around the trunk across it, furrows along it.
    float nx = clamp(bq.x / halfW, -1.0, 1.0);
    float ax = abs(nx);
    float around = sign(nx) * (1.5707963 - sqrt(1.0 - ax) * (1.5707288 + ax * (-0.2121144 + ax * (0.074261 - 0.0187293 * ax))));
    vec2 barkAt = vec2(around * 0.09 + 0.2 * bigFi, bq.y * 0.1);

    // The visible ridges, far to near: mist pooling in the valley behind
    // each, drifting with the wind, then its firs, dark and hazed towards
    // the fog with distance, their edges glowing with what is behind.
    // Ridges far below this pixel add nothing; they are the nearer ones, at
    // the end of the list. The mist above a ridge ends half a screen up,
    // and it thins faster over the nearer ridges: past these heights it
    // adds less than 0.002 of the fog colour (a fraction of the dither),
    // and no tree reaches that high.
    vec4 reaches = step(above, vec4(0.46, 0.45, 0.43, 0.40));
    int last = reaches.w > 0.5 ? 3 : (reaches.z > 0.5 ? 2 : (reaches.y > 0.5 ? 1 : 0));
    // The turn after the last ridge, where the trunk shows, only reads the
    // bark; the texel of the last turn is kept.
    int end = last + int(isTrunk > 0.0);
    vec3 bark;
    // A ridge whose ground lies over this pixel (the first one, if any) covers
    // it fully: what lies behind, and the mist in front of that, cannot show.
    // Its colour is put down here and the loop starts at the next ridge.
    bool hidden = any(hides);
    col = hidden ? mix(firCol, fogCol, 0.72 - 0.19 * float(first))
                   + backlight * ramp(pick(dl, first) * pick(EDGE_GLOW, first) + 1.0) * 0.15
                 : col;
    int i = first + int(hidden);
    do {
        float fi = float(i);
        float up = max(pick(above, i) + 0.02, 0.0);
        bool onBark = i > last;
        bark = tap(onBark ? barkAt : vec2(pick(X, i) * 0.5 + t * 0.006 * (1.0 + fi), p.y * 1.6 + fi * 0.21));
        float mist = smoothstep(0.2, 0.75, bark.r * 0.65 + bark.g * 0.35);
        float fogAmt = mist * exp2(-1.4427 * up * (8.0 + 2.0 * fi)) * (0.9 - 0.2 * dusk) * smoothstep(0.5, 0.35, up);
        col = mix(col, fogCol, onBark ? 0.0 : fogAmt);
        vec3 layerCol = mix(firCol, fogCol, 0.72 - 0.19 * fi)
                      + backlight * ramp(pick(dl, i) * pick(EDGE_GLOW, i) + 1.0) * 0.15;
        col = mix(col, layerCol, onBark ? 0.0 : pick(cover, i));
        i++;
    } while (i <= end);

    // Fireflies in front of the nearest ridge, one to a cell of a row that
    // drifts against the camera a little: a bright core and a soft halo
    // each, near the ground until the last seconds, when they rise.
    const float FLY_CELL = 1.9 / 18.0;
    float s = (p.x + 0.76 * cam) * (1.0 / FLY_CELL);
    float icore = min(400.0, ipx);
    float core = icore * icore * (1.0 / 3.0);
    float glow = 0.0;
    // Three cells where a firefly can be seen (below the highest any can
    // fly, 0.39 + 0.55 lift^2, and the reach of its halo, once they are
    // out), a single idle turn elsewhere.
    bool seen = flyAmt > 0.0 && p.y < 0.49 + 0.55 * lift * lift;
    int cells = seen ? 3 : 1;
    int k = 0;
    do {
        float c = floor(s) + float(k - 1);
        float a = hash1(c * 7.7 + 3.1), b = fract(a * 23.17);
        // Wandering about its cell, never further than the next cell.
        float fx = c + 0.3 + 0.4 * a + 0.33 * fastSin(t * (0.2 + 0.2 * b) + c);
        float fy = 0.05 + 0.3 * b + 0.04 * fastSin(t * (0.5 + 0.4 * a) + c * 2.0) + lift * lift * (0.2 + 0.35 * a);
        vec2 o = vec2((s - fx) * FLY_CELL, p.y - fy);
        float fd2 = dot(o, o);
        float cc = max(1.0 - fd2 * core, 0.0);
        float hh = max(1.0 - sqrt(fd2) * 10.0, 0.0);
        hh *= hh;
        glow += pick(blinks, int(a * 4.0)) * (2.0 * cc * cc * cc + 0.3 * hh * hh);
        k++;
    } while (k < cells);
    glow = seen ? glow : 0.0;
    col += fly * glow * flyAmt;

    // The nearer great spruce.
    {
        float d = spruce(bq, bigHt, by, bigHt * 0.21, 13.0, bare, right ? 1.0 / 0.92 : 1.0 / 0.7, 0.04, 0.62,
                         9.0 + 5.0 * bigFi);
        // Needle fringe along the boughs, fine and ragged, only near the
        // edge where it spans several pixels; it fades out in time for d to
        // stay continuous.
        vec2 fy = vec2(bq.y * 240.0, bq.y * 40.0) + 50.0 * step(0.0, bq.x) + 17.0 * bigFi;
        vec2 fc = floor(fy);
        vec2 fw = fy - fc;
        float fn = mix(hash1(fc.x), hash1(fc.x + 1.0), fw.x) * 0.45
                 + mix(hash1(fc.y + 0.5), hash1(fc.y + 1.5), fw.y * fw.y * (3.0 - 2.0 * fw.y)) * 0.55;
        d += (fn - 0.5) * 0.016 * ramp((by - bare) * 10.0) * smoothstep(0.03, 0.015, d);
        float tc = clamp(0.5 - d / clamp(fwidth(d), 1e-5, 6.0 * px), 0.0, 1.0);
        vec3 needles = firCol * (1.0 + 0.6 * by) + backlight * 0.012;
        float furrow = smoothstep(0.35, 0.7, bark.g) * 0.8 + 0.2 * bark.r;
        vec3 wood = lin(vec3(0.36, 0.24, 0.16)) * (0.3 + 0.7 * furrow);
        float lit = max(0.0, 0.3 + 0.7 * nx * drift.y);
        vec3 trunk = wood * (0.05 + barkLight * lit * lit + fly * drift.w);
        vec3 treeCol = mix(needles, trunk, isTrunk) + backlight * smoothstep(-0.004, 0.0, d) * 0.25;
        col = mix(col, treeCol, tc);
    }

    // Ground: dark forest floor along the bottom, mist lying on it.
    float g = p.y - (0.035 + 0.015 * fastSin(p.x * 5.0 + cam * 5.0));
    col = mix(col, firCol * 0.6 + fogCol * 0.08, clamp(0.5 - g * ipx, 0.0, 1.0));

    // Vignette, then tone mapping (a filmic curve), gamma and a dither.
    vec2 v = (screen - vec2(0.9, 0.5)) * vec2(1.0 / 0.9, 2.0);
    col *= 1.6 - 0.224 * dot(v, v);
    col = clamp((col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14), 0.0, 1.0);
    // Gamma 1/2.2 from two square roots (within 0.6 of a step of 8 bits).
    vec3 g1 = sqrt(col);
    col = 0.999 * g1 + 0.073 * sqrt(g1) - 0.072 * col;
    col += (hash2(screen * 1000.0 + fract(t) * 13.0) - 0.5) * (1.0 / 255.0);
    fragColor = vec4(col, 1.0);
}
