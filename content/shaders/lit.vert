// Lit and unlit scene geometry, drawn instanced: each instance brings its matrix, colour, texture
// placement, surface (metallic, roughness, normal scale, wave height) and emission.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iUvTransform;
layout(location = 10) in vec4 iSurface;
layout(location = 11) in vec4 iEmissive;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uShadowNormalOffset;
uniform float uTime;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLightPos;
out vec4 vSurface;
out vec3 vEmissive;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(model) * aNormal);
  if (iSurface.w > 0.0) {
    // Water: two travelling swells lift the surface where it has vertices to lift.
    world.y += iSurface.w * (sin(world.x * 0.35 + uTime * 1.1) + 0.6 * sin(world.z * 0.27 - uTime * 0.8));
  }
  vWorld = world.xyz;
  vNormal = n;
  vec2 uv = aUv;
  if (iEmissive.w != 0.0) {
    // Textures repeat by the metre on each face, whatever the object's size.
    vec3 s = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vec3 an = abs(aNormal);
    vec2 size = an.y > 0.5 ? s.xz : (an.x > 0.5 ? s.zy : s.xy);
    uv = aUv * size / abs(iEmissive.w);
    if (iEmissive.w < 0.0) uv = uv.yx;
  }
  vUv = uv * iUvTransform.xy + iUvTransform.zw;
  vColor = aColor * iColor;
  vSurface = iSurface;
  vEmissive = iEmissive.rgb;
  vLightPos = uLightViewProj * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
