// Cuckoo: the background quad is already in clip space; pass it through.
// Owns the choreography: everything that depends on time alone (the bird's
// pose, the doors' swing, the lamp, the notes' petals and the glints) is
// worked out here, once per corner, instead of once per pixel; and every
// coordinate that is linear in the screen (the house under the slow push-in,
// the bird's drawing, its shadow) is handed on for the rasteriser to
// interpolate.
#version 330 compatibility

uniform float iTime;

in vec3 vPos;
in vec2 vTex;

out vec2 screen;  // x 0..1.8 left to right, y 0 at the top
out vec2 house;   // the house: x -0.9..0.9, y up, under the push-in
out vec2 birdUv;  // the drawing under the bird
out vec2 shadeUv; // the drawing under the bird's shadow
flat out vec4 pose;     // bird depth z, perspective, size, glow of the painted rays
flat out vec4 perch;    // the perch's far end (xy), lamp, light in the box
flat out vec4 doors;    // cos and sin of the doors' turn, the lamp's centre x, shadow strength
flat out vec4 notes;    // the beak (xy), ages of the last two notes
flat out vec4 noteFade; // per note: arcs' strength and petals' fade
flat out vec4 glint;    // the newest glint: position (xy), strength; bird-inside flag
flat out vec4 turn;     // cos and sin of the bird's bow, number of the last note, 1 / perch length^2
flat out vec4 shades;   // dimming of the bird inside, light on the left and right door, doors' front showing
flat out int noteCount; // notes with something on screen (at least one turn)

const float PI = 3.14159265;
// The calls: each two falling notes 0.36 s apart, at music time 143.5 s and
// 145.5 s, that is scene time 0.4 s and 2.4 s.
const float CALL1 = 0.4;
const float CALL2 = 2.4;
const float NOTE_GAP = 0.36;
const vec2 DOOR_C = vec2(0.0, 0.04);
const float DOOR_A = 0.15;

// A springy step: 0 before x = 0, then overshoots 1 and settles.
float spring(float x) {
    x = max(x, 0.0);
    return 1.0 - exp(-x * 9.0) * cos(x * 15.0);
}
// A short pulse that starts at t0 and decays.
float pulse(float t, float t0, float decay) {
    float x = t - t0;
    return x < 0.0 ? 0.0 : exp(-x * decay) * smoothstep(0.0, 0.03, x);
}

void main() {
    screen = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
    float t = clamp(iTime, 0.0, 6.0);

    float bow = pulse(t, CALL1 - 0.04, 7.0) + pulse(t, CALL1 + NOTE_GAP - 0.04, 7.0) +
                pulse(t, CALL2 - 0.04, 7.0) + pulse(t, CALL2 + NOTE_GAP - 0.04, 7.0);
    // The bells that answer each call (music beats 288.5, 289, 292.5, 293).
    float bells = pulse(t, 1.15, 6.0) + pulse(t, 1.65, 6.0) + pulse(t, 3.15, 6.0) + pulse(t, 3.65, 6.0);
    // Bird out: springs out just before each call, ducks in after it.
    float out1 = spring(t - 0.2) * (1.0 - smoothstep(1.2, 1.55, t));
    float out2 = spring(t - 2.17) * (1.0 - smoothstep(3.8, 4.15, t));
    float outAmt = max(out1, out2);
    // Doors: open fast with a bounce on their stops, swing half shut while
    // the bird is in, open again, and shut at the end with a little rebound.
    float open = smoothstep(0.0, 0.2, t) + 0.06 * sin(max(t - 0.2, 0.0) * 24.0) * exp(-max(t - 0.2, 0.0) * 7.0) * step(0.2, t);
    open -= 0.6 * smoothstep(1.5, 1.8, t) * (1.0 - smoothstep(1.95, 2.15, t));
    open *= 1.0 - smoothstep(4.1, 4.45, t);
    open += 0.05 * abs(sin(max(t - 4.45, 0.0) * 20.0)) * exp(-max(t - 4.45, 0.0) * 9.0) * step(4.45, t);
    float theta = clamp(open, 0.0, 1.1) * 1.95;
    // The burst of colour: the lamp warms and the painted rays glow while
    // the bird is out, most on each note; the light dims towards the cut.
    float burst = smoothstep(0.2, 0.45, t) * (1.0 - smoothstep(3.9, 5.0, t));
    float glow = 0.35 * burst + 0.6 * bow + 0.2 * bells;
    float lamp = (0.6 + 0.45 * burst) * (1.0 - 0.25 * smoothstep(4.6, 6.0, t));

    // A slow push in towards the door, with a small bump on each call.
    float zoom = 1.0 + 0.07 * smoothstep(0.0, 6.0, t) + 0.012 * bow;
    vec2 p = vec2(vTex.x - 0.9, 0.5 - vTex.y) / zoom + vec2(0.0, 0.02 * smoothstep(0.0, 6.0, t));
    house = p;

    // Bird pose: depth z (negative inside the house), size by perspective,
    // pivot at the foot of the perch; it bows forward on each note. The
    // drawing's belly (0.5, 0.76) sits on the pivot.
    float z = mix(-0.3, 0.32, outAmt);
    float persp = 1.3 / (1.3 - z);
    float size = 0.36 * persp;
    vec2 pivot = vec2(0.05, -0.17) * persp + vec2(0.0, -0.01);
    float bowAngle = -0.28 * bow - 0.08 * bells + 0.04 * sin(t * 5.0) * outAmt;
    float c = cos(bowAngle), s = sin(bowAngle);
    mat2 bow2 = mat2(c, -s, s, c);  // turns by -bowAngle
    vec2 bq = bow2 * (p - pivot);
    birdUv = vec2(0.5, 0.76) + vec2(bq.x, -bq.y) / size;
    // The shadow, thrown down and right by the lamp, farther the farther
    // out the bird is.
    vec2 sq = bow2 * (p - pivot - vec2(0.035, -0.045) * (z + 0.32) / 0.64);
    shadeUv = vec2(0.5, 0.76) + vec2(sq.x, -sq.y) / size;
    pose = vec4(z, persp, size, glow);
    float openLight = smoothstep(0.0, 0.6, theta);
    perch = vec4(pivot + vec2(-0.02, 0.01) * persp, lamp, openLight);
    // The lamp light sways gently with the pendulum, at the end of a swing
    // on every tick of the clock (music time 143.1 s is beat 286.2).
    float swing = cos((286.2 + t * 2.0) * PI);
    float ct = cos(theta), st = sin(theta);
    doors = vec4(ct, st, -0.5 + 0.12 * swing, 0.55 * smoothstep(-0.2, 0.1, z));
    // Each door's panel turns about its hinge; the lamp is up, left and in
    // front. Past a quarter turn the plain back of the door shows.
    const vec3 L = vec3(-0.5, 0.5, 0.7) / 1.0247;
    float front = ct > 0.0 ? 1.0 : -1.0;
    shades = vec4(mix(0.25, 1.0, smoothstep(-0.15, 0.1, z)),
                  0.35 + 0.75 * max(dot(vec3(-st, 0.0, ct) * front, L), 0.0),
                  0.35 + 0.75 * max(dot(vec3(st, 0.0, ct) * front, L), 0.0), step(0.0, ct));

    // The notes: the last two whose petals may still show. Petals and arcs
    // come from the beak as it is now.
    vec2 beak = pivot + vec2(0.43, 0.39) * size * bow2;
    float last = t < CALL1 + NOTE_GAP ? 0.0 : t < CALL2 ? 1.0 : t < CALL2 + NOTE_GAP ? 2.0 : 3.0;
    float tLast = last < 1.5 ? CALL1 + NOTE_GAP * last : CALL2 + NOTE_GAP * (last - 2.0);
    float tPrev = last < 1.5 ? (last < 0.5 ? -10.0 : CALL1) : (last < 2.5 ? CALL1 + NOTE_GAP : CALL2);
    vec2 age = vec2(t - tLast, t - tPrev);
    notes = vec4(beak, age);
    vec2 arcs = exp(-age * 3.0) * 1.5 * (1.0 - smoothstep(0.6, 0.9, age)) * step(0.0, age) * step(age, vec2(0.9));
    vec2 fade = (1.0 - smoothstep(0.9, 1.5, age)) * step(0.0, age);
    noteFade = vec4(arcs.x, fade.x, arcs.y, fade.y);
    noteCount = age.y < 1.5 && age.y > 0.0 ? 2 : 1;
    // The perch runs from the opening's sill to perch.xy.
    vec2 perchBa = perch.xy - vec2(0.0, -0.15);
    turn = vec4(c, s, last, 1.0 / dot(perchBa, perchBa));
    // Glints running down the brass frame on the four falling glass notes
    // after the second call (scene time 3.9, 4.4, 4.9, 5.4 s); each fades
    // before the next one starts.
    float g = clamp(floor((t - 3.9) / 0.5), 0.0, 3.0);
    float gAge = t - (3.9 + 0.5 * g);
    float ga = PI * 0.5 - 0.45 * g;
    float gStrength = exp(-gAge * 5.0) * smoothstep(0.0, 0.03, gAge) * (1.0 - smoothstep(0.35, 0.5, gAge)) * 1.2 * step(0.0, gAge);
    glint = vec4(DOOR_C + vec2(cos(ga), sin(ga)) * (DOOR_A + 0.018), gStrength, z < 0.02 ? 1.0 : 0.0);
}
